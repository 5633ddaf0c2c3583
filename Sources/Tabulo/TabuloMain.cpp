#include "Platform.h"
#include "PlatformLoader.h"
#include "SingleInstance.h"
#include "TabuloApp.h"
#include "TabuloDesktop.h"
#include "UnixSignals.h"

#include <QApplication>
#include "QuilloQmlPlugins.h"

#include <cstdio>

// The stand-alone Tabulo: the desktop sorter as a tray app of its own.
int main(int argc, char *argv[])
{
    if (const auto problem = displayProblem()) {
        std::fprintf(stderr, "tabulo: %s\n", qPrintable(*problem));
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabulo"));
    QApplication::setOrganizationDomain(QStringLiteral("quillo.org"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLO_VERSION));
    QApplication::setDesktopFileName(TabuloApp::serviceName());
    // A tray application: closing a window never ends it; only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(TabuloApp::serviceName());
    if (instance.claim() == SingleInstance::Outcome::AskedRunningCopy)
        return 0;

    const std::unique_ptr<Platform> platform = makePlatform();
    TabuloApp app(*platform);
    TabuloDesktop desktop(app);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &desktop, &TabuloDesktop::reopen);
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &application, &QCoreApplication::quit);
    QMetaObject::invokeMethod(&desktop, &TabuloDesktop::didFinishLaunching, Qt::QueuedConnection);
    return QApplication::exec();
}
