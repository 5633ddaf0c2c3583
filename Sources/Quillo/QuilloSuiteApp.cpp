#include "QuilloSuiteApp.h"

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
{
    // No tool starts here: they start once launching has finished.
    m_suite = std::make_unique<Suite>(makeTools(platform), *m_standardStore, platform.clock());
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
    m_terminated = true;
    m_suite->willTerminate();
}

int QuilloSuiteApp::exec()
{
    UnixSignals unixSignals;
    connect(&unixSignals, &UnixSignals::terminationRequested, this, [] { QCoreApplication::quit(); });
    const auto aboutToQuit = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                                     &QuilloSuiteApp::applicationWillTerminate);
    QMetaObject::invokeMethod(this, &QuilloSuiteApp::applicationDidFinishLaunching, Qt::QueuedConnection);
    const int code = QCoreApplication::exec();
    disconnect(aboutToQuit);
    applicationWillTerminate();
    return code;
}
