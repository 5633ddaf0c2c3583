#include "TrayAppHost.h"

#include "AfterWaitingEvents.h"
#include "AppDesktop.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "SingleInstance.h"
#include "ToolDescriptor.h"
#include "TrayApp.h"
#include "TrayPanel.h"
#include "UnixSignals.h"

#include <QApplication>

#include <cstdio>

int runTrayApp(const ToolDescriptor &tool, int argc, char *argv[], ToolViewsHook attachViews)
{
    const QString program = tool.programName();
    if (!tool.standAlone.makeApp) {
        std::fprintf(stderr, "%s: this tool has no app of its own yet\n", qPrintable(program));
        return 1;
    }
    if (const auto problem = displayProblem()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(*problem));
        return 1;
    }
    // Other apps' keys and clipboard are only reachable through X11; on a Wayland desktop Qt would
    // otherwise pick its Wayland platform, and XWayland carries them across.
    if (tool.standAlone.needsX11 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setApplicationName(tool.app.name);
    QApplication::setOrganizationDomain(QStringLiteral("quillo.org"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLO_VERSION));
    QApplication::setDesktopFileName(tool.serviceName());
    // A tray application: closing a window never ends it; only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);
    // Before anything shows: a session manager may end us as soon as the tray icon appears.
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &application, &QCoreApplication::quit);

    // Made once this copy knows it is the one to run; gone in the reverse order.
    std::unique_ptr<Platform> platform;
    std::unique_ptr<TrayApp> app;
    std::unique_ptr<AppDesktop> desktop;
    SingleInstance instance(tool.serviceName());
    return instance.exec([&] {
        platform = makePlatform();
        app = tool.standAlone.makeApp(*platform);
        if (attachViews)
            attachViews(*app, *platform);
        QObject::connect(&application, &QCoreApplication::aboutToQuit, app.get(), &TrayApp::applicationWillTerminate);
        // The windows once the events waiting meanwhile are handled, so that the desktop hears
        // from us between the two.
        afterWaitingEvents(app.get(), [&] {
            desktop = std::make_unique<AppDesktop>(AppDesktop::Setup{tool.standAloneRecord(), tool.standardDomain(),
                                                                     tool.standAlone.iconDescription, QUrl(tool.standAlone.panel),
                                                                     app->panelProperties()},
                                                   *platform, app->standardStore());
            // The icon follows what the app shows there (a pause, a text, a picture of its own), and the desktop's colours.
            const auto showTray = [app = app.get(), desktop = desktop.get()] {
                if (const QImage picture = app->trayPicture(); !picture.isNull())
                    desktop->setTrayPicture(picture, app->trayLabel());
                else
                    desktop->setTrayIcon(app->traySymbol(), app->trayLabel(), app->trayText());
            };
            showTray();
            QObject::connect(app.get(), &TrayApp::trayChanged, desktop.get(), showTray);
            QObject::connect(&instance, &SingleInstance::reopenRequested, desktop.get(), [app = app.get(), desktop = desktop.get()] {
                if (!app->reopen())
                    desktop->reopen();
            });
            afterWaitingEvents(app.get(), [app = app.get(), desktop = desktop.get()] {
                app->didFinishLaunching();
                desktop->didFinishLaunching();
            });
        });
    });
}
