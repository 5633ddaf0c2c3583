#pragma once

#include "MuteEngine.h"
#include "SoundSettingsLink.h"
#include "TrayApp.h"

#include <QImage>

#include <memory>

class AudioSystem;
class Platform;
class SettingsStore;

// The stand-alone Sordiva application: the call noise muter without the suite, with the same
// engine and panel. Its store is the tool's own domain, shared with the suite's Sordiva, so a
// device either of them left muted is given back by whichever starts next. The engine starts once
// launching has finished and runs until the app quits; at quit (Quit, SIGTERM, SIGINT) a held
// device is given back and listening ends. While a mute is held the tray shows the red muted
// picture.
class SordivaApp : public TrayApp
{
    Q_OBJECT

public:
    explicit SordivaApp(Platform &platform, QObject *parent = nullptr);
    ~SordivaApp() override;

    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    QString trayLabel() const override;
    QImage trayPicture() const override;
    MuteEngine &engine() const { return *m_engine; }
    // The picture shown while muted; the views draw it.
    void setMutedPicture(const QImage &picture);

    void didFinishLaunching() override;
    void applicationWillTerminate() override;

private:
    const AudioSystem &m_audio;
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<MuteEngine> m_engine;
    std::unique_ptr<SoundSettingsLink> m_soundSettings;
    QImage m_mutedPicture;
    bool m_shownMuted = false;
};
