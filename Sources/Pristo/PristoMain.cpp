#include "AppDesktop.h"
#include "ClipboardWatcher.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "PristoApp.h"
#include "SingleInstance.h"
#include "UnixSignals.h"

#include <QApplication>
#include "QuilloQmlPlugins.h"

#include <cstdio>

// The stand-alone Pristo: the clipboard cleaner as a tray app of its own.
int main(int argc, char *argv[])
{
    if (const auto problem = displayProblem()) {
        std::fprintf(stderr, "pristo: %s\n", qPrintable(*problem));
        return 1;
    }
    // The clipboard of other apps is only reachable through X11; on a Wayland desktop Qt would
    // otherwise pick its Wayland platform, and XWayland carries the clipboard across.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pristo"));
    QApplication::setOrganizationDomain(QStringLiteral("quillo.org"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLO_VERSION));
    QApplication::setDesktopFileName(PristoApp::serviceName());
    // A tray application: closing a window never ends it; only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(PristoApp::serviceName());
    if (instance.claim() == SingleInstance::Outcome::AskedRunningCopy)
        return 0;

    const std::unique_ptr<Platform> platform = makePlatform();
    PristoApp app(*platform);
    AppDesktop desktop({QuilloApp::pristo(), PristoApp::standardDomain(), QStringLiteral("text lines icon"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Pristo/qml/PristoPanelWindow.qml")),
                        {{QStringLiteral("watcher"), QVariant::fromValue(&app.watcher())}}},
                       *platform, app.standardStore());
    QObject::connect(&instance, &SingleInstance::reopenRequested, &desktop, &AppDesktop::reopen);
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &application, &QCoreApplication::quit);
    QMetaObject::invokeMethod(
        &app,
        [&] {
            app.didFinishLaunching();
            desktop.didFinishLaunching();
        },
        Qt::QueuedConnection);
    return QApplication::exec();
}
