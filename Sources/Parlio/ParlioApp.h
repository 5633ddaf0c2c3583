#pragma once

#include "TalkEngine.h"
#include "TrayApp.h"

#include <memory>

class Platform;
class SettingsStore;

// The stand-alone Parlio application: the talk-share meter without the suite, with the same
// engine and panel. It keeps its settings in a store of its own; the call history is the
// tool's, shared under the history file's lock. The engine starts once launching has finished and
// stops when the app quits (SIGTERM too), so a call in progress is recorded. During a call the
// tray's tool tip tells the share.
class ParlioApp : public TrayApp
{
    Q_OBJECT

public:
    explicit ParlioApp(Platform &platform, QObject *parent = nullptr);
    ~ParlioApp() override;

    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    QString trayLabel() const override;
    TalkEngine &engine() const { return *m_engine; }

    void didFinishLaunching() override;
    void applicationWillTerminate() override;

private:
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<TalkEngine> m_engine;
    QString m_label;
};
