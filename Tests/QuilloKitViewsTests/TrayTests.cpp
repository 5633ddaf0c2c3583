#include "QtPrinters.h"
#include "Symbols.h"
#include "TrayIconColors.h"
#include "TrayPanel.h"

#include <QPainter>
#include <QRect>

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

} // namespace
