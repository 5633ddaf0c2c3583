#include "EventWait.h"
#include "QtPrinters.h"
#include "Symbols.h"
#include "TrayIconColors.h"
#include "TrayPanel.h"

#include <QFile>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A 1366x768 screen under a 24-pixel top panel, and the same panel at the bottom.
const QRect topArea(0, 24, 1366, 744);
const QRect bottomArea(0, 0, 1366, 744);

struct PlacementCase
{
    const char *name;
    QRect area;
    QRect icon;
    int room;
    QPoint position; // of a 340 x 500 panel
};

class TrayPanelPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(TrayPanelPlacement, NeverLeavesTheFreeArea)
{
    const PlacementCase &c = GetParam();
    EXPECT_EQ(TrayPanel::roomFor(c.area, c.icon), c.room);
    const QPoint at = TrayPanel::positionFor(c.area, c.icon, QSize(340, 500));
    EXPECT_EQ(at, c.position);
    // A panel as tall as its room stays inside the area.
    const QRect panel(TrayPanel::positionFor(c.area, c.icon, QSize(340, c.room)), QSize(340, c.room));
    EXPECT_TRUE(c.area.contains(panel)) << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrayPanelPlacement,
    ::testing::Values(
        // Under an icon in a top tray: from 4 below the icon to 8 above the screen's foot.
        PlacementCase{"top_tray", topArea, QRect(1320, 4, 16, 16), 768 - 24 - 8, QPoint(1366 - 340, 24)},
        // Above an icon in a bottom tray.
        PlacementCase{"bottom_tray", bottomArea, QRect(600, 748, 16, 16), 748 - 4 - 8, QPoint(607 - 170, 748 - 4 - 500)},
        // No icon position: centred at the top, the whole height less both margins.
        PlacementCase{"no_icon", topArea, QRect(), 744 - 16, QPoint(682 - 170, 32)},
        // An icon at the left end keeps the panel on the screen.
        PlacementCase{"left_end", topArea, QRect(2, 4, 16, 16), 768 - 24 - 8, QPoint(0, 24)}),
    [](const auto &info) { return std::string(info.param.name); });

// How far a colour is from the background it sits on, in lightness.
double contrast(QRgb pixel, const QColor &background)
{
    const double a = qAlpha(pixel) / 255.0;
    const QColor over = QColor::fromRgbF(float(qRed(pixel) / 255.0 + background.redF() * (1 - a)),
                                         float(qGreen(pixel) / 255.0 + background.greenF() * (1 - a)),
                                         float(qBlue(pixel) / 255.0 + background.blueF() * (1 - a)));
    return std::abs(over.lightnessF() - background.lightnessF());
}

// Pixels that stand out clearly from the background (by more than 0.4 in lightness: even on mid
// grey, only black or white does).
int visiblePixels(const QImage &image, const QColor &background)
{
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    for (int y = 0; y < premultiplied.height(); ++y)
        for (int x = 0; x < premultiplied.width(); ++x)
            count += contrast(premultiplied.pixel(x, y), background) > 0.4 ? 1 : 0;
    return count;
}

TEST(TrayIconColorsTest, WithoutTheTraysColourTheIconReadsOnAnyPanel)
{
    const QImage mask = Symbols::render(QStringLiteral("text.alignleft"), QSize(32, 32), Qt::black);
    const int drawn = visiblePixels(mask, Qt::white);
    ASSERT_GT(drawn, 50);
    for (const bool dark : {false, true}) {
        const QImage icon = TrayIconColors::draw(mask, std::nullopt, dark);
        // On black, on white and on a mid grey panel, a good part of the glyph's area shows.
        for (const QColor panel : {QColor(Qt::black), QColor(Qt::white), QColor(128, 128, 128), QColor(30, 40, 90)})
            EXPECT_GT(visiblePixels(icon, panel), drawn / 3) << "dark " << dark << " on " << panel.name().toStdString();
    }
}

TEST(TrayIconColorsTest, TheTraysColourIsTheIconsColour)
{
    QImage mask(QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.fillRect(QRect(8, 8, 16, 16), Qt::black);
    }
    mask.setDevicePixelRatio(2);
    const QImage icon = TrayIconColors::draw(mask, QColor(200, 210, 220), false);
    EXPECT_EQ(icon.size(), mask.size());
    EXPECT_EQ(icon.devicePixelRatio(), 2);
    EXPECT_EQ(QColor(icon.pixel(16, 16)), QColor(200, 210, 220));
    EXPECT_EQ(qAlpha(icon.pixel(2, 2)), 0);
}

TEST(TrayIconColorsTest, ReadsTheForegroundOfThePublishedColours)
{
    const QList<quint32> values{65535, 32768, 0, 65535, 0, 0, 65535, 65535, 0, 0, 65535, 0};
    EXPECT_EQ(TrayIconColors::foregroundOf(values), QColor(255, 127, 0));
    EXPECT_EQ(TrayIconColors::foregroundOf({0, 0, 0}), QColor(0, 0, 0));
    EXPECT_EQ(TrayIconColors::foregroundOf({65535, 65535}), std::nullopt); // too short to hold a colour
    EXPECT_EQ(TrayIconColors::foregroundOf({}), std::nullopt);
}

// A panel whose page is in a file of its own, and the engine that makes it.
struct PanelPage
{
    QTemporaryDir dir;
    QQmlEngine engine;
    QUrl write(const QByteArray &qml)
    {
        QFile file(dir.filePath(QStringLiteral("Page.qml")));
        file.open(QIODevice::WriteOnly);
        file.write(qml);
        return QUrl::fromLocalFile(file.fileName());
    }
};

const QByteArray page = "import QtQuick\nItem { required property string word; width: 120; height: 90 }\n";

// The page is made after the constructor has returned; a panel asked to open meanwhile opens
// once its page is there, and one closed again before then stays shut.
TEST(TrayPanelLoading, OpensOnceItsPageIsMadeUnlessClosedMeanwhile)
{
    const struct
    {
        const char *what;
        std::function<void(TrayPanel &)> act;
        bool open;
    } cases[] = {
        {"nothing asked", [](TrayPanel &) {}, false},
        {"shown", [](TrayPanel &tray) { tray.showPanel(TrayPanel::Focus::Leave); }, true},
        {"shown, then hidden", [](TrayPanel &tray) { tray.showPanel(); tray.hidePanel(); }, false},
        {"icon clicked", [](TrayPanel &tray) { tray.togglePanel(); }, true},
        {"icon clicked twice", [](TrayPanel &tray) { tray.togglePanel(); tray.togglePanel(); }, false},
    };
    for (const auto &c : cases) {
        PanelPage files;
        TrayPanel tray(files.engine, QStringLiteral("Panel"), files.write(page), {{QStringLiteral("word"), QStringLiteral("hello")}});
        bool announced = false;
        QObject::connect(&tray, &TrayPanel::loaded, [&] { announced = true; });
        EXPECT_FALSE(tray.isLoaded()) << c.what;
        c.act(tray);
        ASSERT_TRUE(EventWait::until([&] { return tray.isLoaded(); }, 20000)) << c.what;
        EXPECT_TRUE(announced) << c.what;
        QQuickItem *root = tray.panel()->rootObject();
        ASSERT_TRUE(root) << c.what;
        EXPECT_EQ(root->property("word").toString(), QStringLiteral("hello")) << c.what;
        EXPECT_EQ(tray.panel()->size(), QSize(120, 90)) << c.what;
        EXPECT_EQ(tray.panel()->isVisible(), c.open) << c.what;
    }
}

// A page that does not load leaves an empty panel that still opens and closes; a panel gone
// before its page was made takes the half-made page with it.
TEST(TrayPanelLoading, ABrokenPageOrAnEarlyEndIsNoCrash)
{
    for (const QByteArray &broken : {QByteArray("import QtQuick\nItem { width: }\n"), QByteArray("import QtQuick\nItem {}\n"),
                                     QByteArray("import NoSuchModule\nItem {}\n")}) {
        PanelPage files;
        // The second page has no `word`, which it is given: the page is not made.
        TrayPanel tray(files.engine, QStringLiteral("Panel"), files.write(broken), {{QStringLiteral("word"), QStringLiteral("x")}});
        tray.showPanel(TrayPanel::Focus::Leave);
        ASSERT_TRUE(EventWait::until([&] { return tray.isLoaded(); }, 20000)) << broken.toStdString();
        EXPECT_EQ(tray.panel()->rootObject(), nullptr) << broken.toStdString();
        tray.togglePanel();
        tray.togglePanel();
    }
    PanelPage files;
    const QUrl url = files.write(page);
    for (int events = 0; events < 4; ++events) {
        auto tray = std::make_unique<TrayPanel>(files.engine, QStringLiteral("Panel"), url,
                                                QVariantMap{{QStringLiteral("word"), QStringLiteral("x")}});
        for (int i = 0; i < events; ++i)
            QCoreApplication::processEvents();
        tray.reset();
    }
    QCoreApplication::processEvents();
}

} // namespace
