#include "AfterWaitingEvents.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "QuilloSuiteApp.h"
#include "SingleInstance.h"
#include "SuiteDesktop.h"

#include <QApplication>
#include "QuilloQmlPlugins.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const auto problem = displayProblem()) {
        std::fprintf(stderr, "quillo: %s\n", qPrintable(*problem));
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    QApplication::setOrganizationDomain(QStringLiteral("quillo.org"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.quillo.quillo"));
    // A tray application: closing a window never ends it; only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Made once this copy knows it is the one to run; gone in the reverse order.
    std::unique_ptr<Platform> platform;
    std::unique_ptr<QuilloSuiteApp> suiteApp;
    std::unique_ptr<SuiteDesktop> desktop;
    SingleInstance instance(QStringLiteral("org.quillo.quillo"));
    const int code = instance.exec([&] {
        platform = makePlatform();
        suiteApp = std::make_unique<QuilloSuiteApp>(*platform);
        // The windows once the events waiting meanwhile are handled, so that the desktop hears
        // from us between the two.
        afterWaitingEvents(suiteApp.get(), [&] {
            desktop = std::make_unique<SuiteDesktop>(*suiteApp);
            QObject::connect(&instance, &SingleInstance::reopenRequested, suiteApp.get(),
                             &QuilloSuiteApp::applicationShouldHandleReopen);
            QObject::connect(suiteApp.get(), &QuilloSuiteApp::reopenRequested, desktop.get(), &SuiteDesktop::reopen);
            QObject::connect(suiteApp.get(), &QuilloSuiteApp::didFinishLaunching, desktop.get(),
                             &SuiteDesktop::didFinishLaunching);
            suiteApp->launch();
        });
    });
    if (suiteApp)
        suiteApp->applicationWillTerminate();
    return code;
}
