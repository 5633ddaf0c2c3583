// Renders the suite's panel pages to PNG files without a display, light and dark:
//   quillo-screenshots <output folder>
// The suite runs with its real tools over a scratch settings folder, so nothing of the user's is
// read or written. Exits non-zero when a page fails to load.
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "OlderApps.h"
#include "PageShots.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "QuilloAppContext.h"
#include "QuilloSuiteApp.h"
#include "Suite.h"
#include "TrayPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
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
    // platform the clipboard is the program's own), which the running Pristo sees and cleans
    // from the event loop.
    const QString copied = QStringLiteral("https://example.com/guide?utm_source=newsletter&utm_medium=email&id=42");
    QGuiApplication::clipboard()->setText(copied);
    PageShots::serveUntil([&] { return QGuiApplication::clipboard()->text() != copied; }, 5000);

    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        QQuickView view(&scheme.engine, nullptr);
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        if (!PageShots::load(view, QUrl(QStringLiteral("qrc:/qt/qml/Quillo/qml/SuitePanelWindow.qml")),
                             {{QStringLiteral("suite"), QVariant::fromValue(&suite)},
                              {QStringLiteral("quilloApp"), QVariant::fromValue(&context)},
                              {QStringLiteral("older"), QVariant::fromValue(&older)},
                              {QStringLiteral("reduceMotion"), true}}))
            return false;
        view.show();
        suite.goHome();
        bool drawn = PageShots::render(view, scheme.file(QStringLiteral("home")));
        // On a 1366x768 screen under a 24-pixel top panel whose tray holds the icon at its right
        // end, the panel takes the room below the icon and its page scrolls.
        const QRect laptopArea(0, 24, 1366, 768 - 24);
        const QRect laptopIcon(1320, 4, 16, 16);
        view.rootObject()->setProperty("maximumHeight", TrayPanel::roomFor(laptopArea, laptopIcon));
        drawn &= PageShots::render(view, scheme.file(QStringLiteral("home-1366x768")));
        view.rootObject()->setProperty("maximumHeight", 0);
        suite.openSettings();
        drawn &= PageShots::render(view, scheme.file(QStringLiteral("settings")));
        suite.openTool(QStringLiteral("folivo"));
        drawn &= PageShots::render(view, scheme.file(QStringLiteral("tool-folivo")));
        // Each tool page is opened from home, as in the panel.
        suite.goHome();
        QCoreApplication::processEvents();
        suite.openTool(QStringLiteral("pristo"));
        drawn &= PageShots::render(view, scheme.file(QStringLiteral("tool-pristo")));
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
            drawn &= PageShots::render(view, scheme.file(QStringLiteral("tool-pristo-settings-1366x768")));
            view.rootObject()->setProperty("maximumHeight", 0);
            for (int frame = 0; frame < 3; ++frame) {
                view.grabWindow();
                QCoreApplication::processEvents();
                view.resize(view.rootObject()->size().toSize());
            }
            drawn &= PageShots::render(view, scheme.file(QStringLiteral("tool-pristo-settings")));
        } else {
            std::fprintf(stderr, "quillo-screenshots: Pristo's panel did not load\n");
            drawn = false;
        }
        suite.goHome();
        return drawn;
    });
    return ok ? 0 : 1;
}
