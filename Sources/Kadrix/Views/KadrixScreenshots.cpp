// Renders Kadrix's panel pages to PNG files without a display, light and dark:
//   kadrix-screenshots <output folder>
// The main page shows a grid of ten screenshots made at start in a scratch folder; the empty,
// no-access, needs-X11 and settings pages follow. Nothing of the user's is read or written.
// Exits non-zero when a page fails.
#include "KadrixEngine.h"
#include "KadrixTool.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "PageShots.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "QuilloAppContext.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include "QuilloQmlPlugins.h"

#include <cstdio>
#include <functional>

namespace {

// A window-like picture: a title bar, a heading and a few lines of body.
void drawShot(const QString &path, int index)
{
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 40, 245));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 1440, 56), QColor::fromHsv((index * 37) % 360, 120, 120));
    painter.fillRect(QRect(120, 140, 700, 60), QColor(40, 40, 40));
    for (int line = 0; line < 8; ++line)
        painter.fillRect(QRect(120, 260 + line * 60, 900 - (line * 53) % 300, 24), QColor(120, 120, 120));
    painter.end();
    image.save(path, "PNG");
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    PageShots::prepare(scratch);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kadrix"));
    const QString out = PageShots::outputFolder(argc, argv);

    const QString shots = scratch.filePath(QStringLiteral("Pictures/Screenshots"));
    QDir().mkpath(shots);
    // The screenshot folders are read when the platform is made.
    const auto useFolder = [](const QString &folder) {
        makePlatform()->openSettings(QStringLiteral("org.quillo.screenshots"))->setValue(QStringLiteral("Folders"), QJsonArray{folder});
        return makePlatform();
    };
    const std::unique_ptr<Platform> platform = useFolder(shots);

    const auto busyStore = platform->openSettings(QStringLiteral("org.quillo.kadrix.screenshots"));
    KadrixEngine busy(*platform, *busyStore);
    busy.start();
    for (int i = 0; i < 10; ++i) {
        drawShot(QDir(shots).filePath(QStringLiteral("Screenshot from 2026-12-17 10-%1-00.png").arg(i, 2, 10, QLatin1Char('0'))), i);
        QThread::msleep(20); // distinct birth times keep the order
    }
    busy.store()->refresh();
    if (!PageShots::serveUntil([&] { return busy.store()->count() == 10 && busy.store()->thumbnailCount() == 10; }, 30000)) {
        std::fprintf(stderr, "kadrix-screenshots: the store took %d of 10 screenshots\n", busy.store()->count());
        return 1;
    }
    // The offscreen platform types no keys; the main pages show the paster as it is in a session.
    busy.paster()->setAccessibilityGranted(true);

    // The same folders, but the store is made after the shots: nothing is taken.
    const auto emptyStore = platform->openSettings(QStringLiteral("org.quillo.kadrix.screenshots-empty"));
    // Its own support folder, so it does not load the first engine's history.
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data-empty"))));
    QDir().mkpath(scratch.filePath(QStringLiteral("Empty")));
    const auto freshPlatform = useFolder(scratch.filePath(QStringLiteral("Empty")));
    KadrixEngine fresh(*freshPlatform, *emptyStore);
    fresh.start();
    fresh.paster()->setAccessibilityGranted(true);

    const auto lockedPlatform = useFolder(scratch.filePath(QStringLiteral("Locked/Screenshots")));
    KadrixEngine locked(*lockedPlatform, *emptyStore);
    locked.start();

    XdgAutostartLoginItem loginItem(scratch.filePath(QStringLiteral("config")), QStringLiteral("org.quillo.kadrix.app"),
                                    QStringLiteral("Kadrix"), QCoreApplication::applicationFilePath());
    LoginItemSwitch loginSwitch(loginItem, QStringLiteral("Kadrix"));
    QuilloAppContext context(KadrixTool::descriptor().app, &loginSwitch);

    const QUrl panelWindow(QStringLiteral("qrc:/qt/qml/Kadrix/qml/KadrixPanelWindow.qml"));
    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        const auto page = [&](KadrixEngine &kadrix, const QString &name, bool settings, bool trusted) {
            kadrix.paster()->setAccessibilityGranted(trusted);
            // Showing the panel asks again whether keys can be typed; the page keeps the chosen answer.
            const auto keepAnswer = [&](QQuickView &) {
                kadrix.paster()->setAccessibilityGranted(trusted);
                return true;
            };
            return PageShots::renderPanel(scheme, panelWindow,
                                          {{QStringLiteral("engine"), QVariant::fromValue(&kadrix)},
                                           {QStringLiteral("quilloApp"), QVariant::fromValue(&context)}},
                                          QStringLiteral("kadrix-") + name, settings, keepAnswer);
        };
        bool drawn = page(busy, QStringLiteral("panel"), false, true);
        drawn &= page(fresh, QStringLiteral("panel-empty"), false, true);
        drawn &= page(locked, QStringLiteral("panel-no-access"), false, true);
        drawn &= page(busy, QStringLiteral("panel-needs-x11"), false, false);
        drawn &= page(busy, QStringLiteral("settings"), true, true);
        return drawn;
    });
    return ok ? 0 : 1;
}
