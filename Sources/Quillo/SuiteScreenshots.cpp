// Renders the suite's panel pages to PNG files without a display, light and dark:
//   quillo-screenshots <output folder>
// The suite runs with its real tools over a scratch settings folder, so nothing of the user's is
// read or written. Exits non-zero when a page fails to load.
#include "KitViews.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "OlderApps.h"
#include "PageShots.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "PristoTool.h"
#include "QuilloAppContext.h"
#include "QuilloSuiteApp.h"
#include "Suite.h"
#include "TrayPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    PageShots::prepare(scratch);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLO_VERSION));
    const QString out = PageShots::outputFolder(argc, argv);

    const std::unique_ptr<Platform> platform = makePlatform();
    QuilloSuiteApp suiteApp(*platform);
    Suite &suite = suiteApp.suite();
    for (const QString &id : {QStringLiteral("tabulo"), QStringLiteral("pristo"), QStringLiteral("ombrel")})
        suite.setOn(true, suite.tool(id));

    XdgAutostartLoginItem loginItem(scratch.filePath(QStringLiteral("config")), QStringLiteral("org.quillo.quillo"),
                                    QStringLiteral("Quillo"), QCoreApplication::applicationFilePath());
    LoginItemSwitch loginSwitch(loginItem, QStringLiteral("Quillo"));
    QuilloAppContext context(QuilloApp::quillo(), &loginSwitch);
    OlderApps older(*platform);

    // Pristo's page shows its last clean: a link copied with its tracking (on this offscreen
    // platform the clipboard is the program's own).
    if (auto *pristo = qobject_cast<PristoTool *>(suite.tool(QStringLiteral("pristo")))) {
        QGuiApplication::clipboard()->setText(QStringLiteral("https://example.com/guide?utm_source=newsletter&utm_medium=email&id=42"));
        pristo->watcher()->process();
    }

    bool ok = true;
    for (const char *scheme : {"light", "dark"}) {
        qputenv("QUILLO_COLOR_SCHEME", scheme);
        QQmlEngine engine;
        KitViews::prepare(engine);
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        if (!PageShots::load(view, QUrl(QStringLiteral("qrc:/qt/qml/Quillo/qml/SuitePanelWindow.qml")),
                             {{QStringLiteral("suite"), QVariant::fromValue(&suite)},
                              {QStringLiteral("quilloApp"), QVariant::fromValue(&context)},
                              {QStringLiteral("older"), QVariant::fromValue(&older)},
                              {QStringLiteral("reduceMotion"), true}}))
            return 1;
        view.show();
        const QString suffix = QLatin1Char('-') + QLatin1String(scheme) + QStringLiteral(".png");
        suite.goHome();
        ok &= PageShots::render(view, out + QStringLiteral("/home") + suffix);
        // On a 1366x768 screen under a 24-pixel top panel whose tray holds the icon at its right
        // end, the panel takes the room below the icon and its page scrolls.
        const QRect laptopArea(0, 24, 1366, 768 - 24);
        const QRect laptopIcon(1320, 4, 16, 16);
        view.rootObject()->setProperty("maximumHeight", TrayPanel::roomFor(laptopArea, laptopIcon));
        ok &= PageShots::render(view, out + QStringLiteral("/home-1366x768") + suffix);
        view.rootObject()->setProperty("maximumHeight", 0);
        suite.openSettings();
        ok &= PageShots::render(view, out + QStringLiteral("/settings") + suffix);
        suite.openTool(QStringLiteral("folivo"));
        ok &= PageShots::render(view, out + QStringLiteral("/tool-folivo") + suffix);
        // Each tool page is opened from home, as in the panel.
        suite.goHome();
        QCoreApplication::processEvents();
        suite.openTool(QStringLiteral("pristo"));
        ok &= PageShots::render(view, out + QStringLiteral("/tool-pristo") + suffix);
        view.rootObject()->setProperty("maximumHeight", TrayPanel::roomFor(laptopArea, laptopIcon));
        if (auto *pristo = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("pristoPanel"))) {
            pristo->setProperty("showingSettings", true);
            // The taller page's layouts are polished only when a frame is made: make a few, so
            // the window has followed the page's height before the picture is taken.
            for (int frame = 0; frame < 3; ++frame) {
                view.grabWindow();
                QCoreApplication::processEvents();
                view.resize(view.rootObject()->size().toSize());
            }
            ok &= PageShots::render(view, out + QStringLiteral("/tool-pristo-settings-1366x768") + suffix);
            view.rootObject()->setProperty("maximumHeight", 0);
            for (int frame = 0; frame < 3; ++frame) {
                view.grabWindow();
                QCoreApplication::processEvents();
                view.resize(view.rootObject()->size().toSize());
            }
            ok &= PageShots::render(view, out + QStringLiteral("/tool-pristo-settings") + suffix);
        } else {
            std::fprintf(stderr, "quillo-screenshots: Pristo's panel did not load\n");
            ok = false;
        }
        suite.goHome();
    }
    return ok ? 0 : 1;
}
