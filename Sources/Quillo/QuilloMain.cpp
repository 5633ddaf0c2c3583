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

    SingleInstance instance(QStringLiteral("org.quillo.quillo"));
    if (instance.claim() == SingleInstance::Outcome::AskedRunningCopy) {
        QObject::connect(&instance, &SingleInstance::handedOver, &application, [] { QCoreApplication::exit(0); });
        return QApplication::exec();
    }

    const std::unique_ptr<Platform> platform = makePlatform();
    QuilloSuiteApp suiteApp(*platform);
    SuiteDesktop desktop(suiteApp);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &suiteApp,
                     &QuilloSuiteApp::applicationShouldHandleReopen);
    QObject::connect(&suiteApp, &QuilloSuiteApp::reopenRequested, &desktop, &SuiteDesktop::reopen);
    QObject::connect(&suiteApp, &QuilloSuiteApp::didFinishLaunching, &desktop, &SuiteDesktop::didFinishLaunching);

    return suiteApp.exec();
}
