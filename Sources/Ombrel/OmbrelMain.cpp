#include "AppDesktop.h"
#include "OmbrelApp.h"
#include "Palette.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "SingleInstance.h"
#include "Symbols.h"
#include "TrayPanel.h"
#include "UnixSignals.h"

#include <QApplication>
#include "QuilloQmlPlugins.h"

#include <cstdio>

// The stand-alone Veilo: the paste guard as a tray app of its own.
int main(int argc, char *argv[])
{
    if (const auto problem = displayProblem()) {
        std::fprintf(stderr, "veilo: %s\n", qPrintable(*problem));
        return 1;
    }
    // Other apps' keys and clipboard are only reachable through X11; on a Wayland desktop Qt
    // would otherwise pick its Wayland platform, and XWayland carries them across.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veilo"));
    QApplication::setOrganizationDomain(QStringLiteral("quillo.org"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLO_VERSION));
    QApplication::setDesktopFileName(OmbrelApp::serviceName());
    // A tray application: closing a window never ends it; only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(OmbrelApp::serviceName());
    if (instance.claim() == SingleInstance::Outcome::AskedRunningCopy)
        return 0;

    const std::unique_ptr<Platform> platform = makePlatform();
    OmbrelApp app(*platform);
    AppDesktop desktop({QuilloApp::ombrel(), OmbrelApp::standardDomain(), QStringLiteral("shield icon"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Ombrel/qml/VeiloPanelWindow.qml")),
                        {{QStringLiteral("guardian"), QVariant::fromValue(&app.guardian())}}},
                       *platform, app.standardStore());
    // The icon follows pausing and resuming from the panel.
    const auto showPause = [&] {
        const QColor color = Palette::desktopPrefersDark() ? QColor(Qt::white) : QColor(Qt::black);
        desktop.tray().setIcon(Symbols::render(app.traySymbol(), QSize(32, 32), color), app.trayLabel());
    };
    showPause();
    QObject::connect(&app.guardian(), &Guardian::changed, &desktop, showPause);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &desktop, &AppDesktop::reopen);
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &application, &QCoreApplication::quit);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app, &OmbrelApp::applicationWillTerminate);
    QMetaObject::invokeMethod(
        &app,
        [&] {
            app.didFinishLaunching();
            desktop.didFinishLaunching();
        },
        Qt::QueuedConnection);
    return QApplication::exec();
}
