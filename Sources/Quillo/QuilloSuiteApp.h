#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class Platform;
class SettingsStore;
class Suite;
class ToolModule;
class UnixSignals;

// The suite application's object and delegate: makes the nine tools and the Suite over them with
// the suite's own settings store, turns on the tools the user had on once launching finished,
// and lets every tool stop at quit (also when quit comes from SIGTERM or SIGINT).
class QuilloSuiteApp : public QObject
{
    Q_OBJECT

public:
    using ToolFactory = std::function<std::vector<std::unique_ptr<ToolModule>>(Platform &)>;

    explicit QuilloSuiteApp(Platform &platform, const ToolFactory &makeTools, QObject *parent = nullptr);
    explicit QuilloSuiteApp(Platform &platform, QObject *parent = nullptr);
    ~QuilloSuiteApp() override;

    Suite &suite() const { return *m_suite; }
    Platform &platform() const { return m_platform; }
    // The suite's own settings store ("EnabledTools", "didShowWelcome").
    SettingsStore &standardStore() const { return *m_standardStore; }

    // Launching finished: the tools the user had on start.
    void applicationDidFinishLaunching();
    // The application was launched again while it runs.
    void applicationShouldHandleReopen();
    // Quit: every tool's willTerminate(), in factory order, once.
    void applicationWillTerminate();

    // Runs the application: finishes launching from the event loop, runs it until Quit, SIGTERM
    // or SIGINT, then lets every tool stop. Returns the event loop's exit code.
    int exec();
    // The same inside an event loop that already runs: launching finishes from it, and every tool
    // stops as it ends. The tools start one by one, each after the events waiting meanwhile, so
    // that the desktop hears from us between them; then launching has finished.
    void launch();

Q_SIGNALS:
    void reopenRequested();
    // After the tools the user had on were started.
    void didFinishLaunching();

private:
    void startFrom(std::size_t index);

    Platform &m_platform;
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<UnixSignals> m_unixSignals;
    std::unique_ptr<Suite> m_suite;
    bool m_terminated = false;
};
