#pragma once

#include "TalkEngine.h"
#include "TrayApp.h"

#include <memory>

class AudioSystem;
class Platform;
class SettingsStore;

// The stand-alone Parlio application: the talk-share meter without the suite, with the same
// engine and panel. It keeps its settings in a store of its own; the call history is the
// tool's, shared under the history file's lock. The engine starts once launching has finished and
// stops when the app quits (SIGTERM too), so a call in progress is recorded. During a call the tray
// shows the filled symbol, and the share after it unless the user turned that off.
class ParlioApp : public TrayApp
{
    Q_OBJECT

public:
    explicit ParlioApp(Platform &platform, QObject *parent = nullptr);
    ~ParlioApp() override;

    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    QString traySymbol() const override;
    QString trayLabel() const override;
    QString trayText() const override;
    TalkEngine &engine() const { return *m_engine; }

    void didFinishLaunching() override;
    void applicationWillTerminate() override;

private:
    const AudioSystem &m_audio;
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<TalkEngine> m_engine;
    // What the tray shows: the symbol, the share's percent and the tool tip.
    struct Tray
    {
        QString symbol;
        QString text;
        QString label;
        friend bool operator==(const Tray &, const Tray &) = default;
    };
    static Tray trayOf(const TalkEngine &engine);
    Tray m_tray;
};
