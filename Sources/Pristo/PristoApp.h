#pragma once

#include <QObject>

#include <memory>

class ClipboardWatcher;
class Platform;
class SettingsStore;

// The stand-alone Pristo application: the clipboard cleaner without the suite, with the same
// watcher and panel. It keeps its settings in a store of its own, so the suite's Pristo and this
// app never write one settings file from two processes. There is no tool object and no on/off
// switch: the watcher starts once launching has finished, keeping a pause the user set, and runs
// until the app quits.
class PristoApp : public QObject
{
    Q_OBJECT

public:
    explicit PristoApp(Platform &platform, QObject *parent = nullptr);
    ~PristoApp() override;

    // The settings domain of the stand-alone app, apart from the suite's "org.quillo.pristo".
    static QString standardDomain();
    // Its bus name, which keeps it to one running copy.
    static QString serviceName();

    Platform &platform() const { return m_platform; }
    SettingsStore &standardStore() const { return *m_standardStore; }
    ClipboardWatcher &watcher() const { return *m_watcher; }

    // Launching finished: the watcher starts.
    void didFinishLaunching();

private:
    Platform &m_platform;
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<ClipboardWatcher> m_watcher;
};
