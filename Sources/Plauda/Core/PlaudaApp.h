#pragma once

#include "PlaudaParts.h"
#include "TrayApp.h"

#include <memory>

class Platform;
class SettingsStore;

// The stand-alone Tappora: the clap remote without the suite, with the same engine and panel. It
// keeps its settings in a store of its own, listens from launch without the panel being opened,
// and gives the microphone back when it quits (SIGTERM too). The tray icon is the hands while
// listening, their outline otherwise, and the slashed microphone while Tappora holds it muted.
class PlaudaApp : public TrayApp
{
    Q_OBJECT

public:
    explicit PlaudaApp(Platform &platform, QObject *parent = nullptr);
    PlaudaApp(Platform &platform, const PlaudaParts::Adjust &adjust, QObject *parent = nullptr);
    ~PlaudaApp() override;

    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    QString traySymbol() const override;
    QString trayLabel() const override;
    PlaudaParts &parts() const { return *m_parts; }

    void didFinishLaunching() override;
    void applicationWillTerminate() override;

private:
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<PlaudaParts> m_parts;
    QString m_shown; // the symbol and label last announced
};
