#pragma once

#include "TrayApp.h"

#include <memory>

class ClipboardWatcher;
class Platform;
class SettingsStore;

// The stand-alone Pristo application: the clipboard cleaner without the suite, with the same
// watcher and panel. It keeps its settings in a store of its own, so the suite's Pristo and this
// app never write one settings file from two processes. There is no tool object and no on/off
// switch: the watcher starts once launching has finished, keeping a pause the user set, and runs
// until the app quits.
class PristoApp : public TrayApp
{
    Q_OBJECT

public:
    explicit PristoApp(Platform &platform, QObject *parent = nullptr);
    ~PristoApp() override;

    Platform &platform() const { return m_platform; }
    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    ClipboardWatcher &watcher() const { return *m_watcher; }

    // Launching finished: the watcher starts.
    void didFinishLaunching() override;

private:
    Platform &m_platform;
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<ClipboardWatcher> m_watcher;
};
