#include "AppDesktop.h"
#include "DesktopCleaner.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "SingleInstance.h"
#include "TabuloApp.h"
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
    // The tray shows the plain tray-and-arrow symbol, not the filled one the suite shows for the tool.
    QuilloApp record = QuilloApp::tabulo();
    record.symbol = QStringLiteral("tray.and.arrow.down");
    AppDesktop desktop({record, TabuloApp::standardDomain(), QStringLiteral("tray icon"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Tabulo/qml/TabuloPanelWindow.qml")),
                        {{QStringLiteral("cleaner"), QVariant::fromValue(&app.cleaner())}}},
                       *platform, app.standardStore());
    QObject::connect(&instance, &SingleInstance::reopenRequested, &desktop, &AppDesktop::reopen);
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &application, &QCoreApplication::quit);
    QMetaObject::invokeMethod(&desktop, &AppDesktop::didFinishLaunching, Qt::QueuedConnection);
    return QApplication::exec();
}
