/*
 * Sequences the suite's life from construction to quit. launch() ties the shutdown to the end of
 * the event loop, then startFrom() activates one tool per pass and queues itself for the next;
 * when none is left, applicationDidFinishLaunching() applies the whole set of switches. Both ends
 * share m_terminated, which lets the shutdown run once and stops a chain of starts that is still
 * pending.
 */
#include "QuilloSuiteApp.h"

#include "AfterWaitingEvents.h"
#include "Platform.h"
#include "QuilloApp.h"
#include "SettingsStore.h"
#include "Suite.h"
#include "SuiteFactory.h"
#include "ToolModule.h"
#include "UnixSignals.h"

#include <QCoreApplication>

QuilloSuiteApp::QuilloSuiteApp(Platform &platform, const ToolFactory &makeTools, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_standardStore(platform.openSettings(QuilloApp::quillo().defaultsDomain()))
    , m_unixSignals(std::make_unique<UnixSignals>())
{
    // No tool starts here: they start once launching has finished.
    m_suite = std::make_unique<Suite>(makeTools(platform), *m_standardStore, platform.clock());
    // Caught from before the tray icon shows: a session manager may end us as soon as it appears,
    // and the tools still stop in order.
    connect(m_unixSignals.get(), &UnixSignals::terminationRequested, this, [] { QCoreApplication::quit(); });
}

QuilloSuiteApp::QuilloSuiteApp(Platform &platform, QObject *parent)
    : QuilloSuiteApp(platform, &SuiteFactory::tools, parent)
{
}

QuilloSuiteApp::~QuilloSuiteApp() = default;

void QuilloSuiteApp::applicationDidFinishLaunching()
{
    m_suite->apply();
    Q_EMIT didFinishLaunching();
}

void QuilloSuiteApp::applicationShouldHandleReopen()
{
    Q_EMIT reopenRequested();
}

void QuilloSuiteApp::applicationWillTerminate()
{
    if (m_terminated)
        return;
    // Set before the tools are told, so a nested call returns at once.
    m_terminated = true;
    m_suite->willTerminate();
}

int QuilloSuiteApp::exec()
{
    launch();
    const int code = QCoreApplication::exec();
    // Does nothing if aboutToQuit has already stopped the tools.
    applicationWillTerminate();
    return code;
}

void QuilloSuiteApp::launch()
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &QuilloSuiteApp::applicationWillTerminate,
            Qt::UniqueConnection);
    startFrom(0);
}

void QuilloSuiteApp::startFrom(std::size_t index)
{
    afterWaitingEvents(this, [this, index] {
        if (m_terminated)
            return;
        // Read again on each pass, since a switch may have changed in between; a tool that the
        // shifted index skips is still started by the closing apply().
        const std::vector<ToolModule *> on = m_suite->onTools();
        if (index >= on.size()) {
            applicationDidFinishLaunching();
            return;
        }
        on[index]->activate();
        startFrom(index + 1);
    });
}
