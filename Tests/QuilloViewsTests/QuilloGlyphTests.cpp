#include "QtPrinters.h"
#include "QuilloGlyph.h"

#include <gtest/gtest.h>

namespace {

// Alpha of the glyph at a point given in points, read from an image drawn 4 pixels per point.
int alphaAt(const QImage &image, qreal x, qreal y)
{
    return qAlpha(image.pixel(int(x * 4), int(y * 4)));
}

TEST(QuilloGlyphTest, SizesAndCache)
{
    const QImage plain = QuilloGlyph::image(16, false);
    const QImage dotted = QuilloGlyph::image(16, true);
    EXPECT_EQ(plain.size(), QSize(16, 16));
    EXPECT_EQ(dotted.size(), QSize(19, 16));
    EXPECT_EQ(QuilloGlyph::image(16, true).cacheKey(), dotted.cacheKey()); // the very same image
    EXPECT_EQ(QuilloGlyph::cacheKey(16, true), QStringLiteral("16.0-true"));
    EXPECT_EQ(QuilloGlyph::cacheKey(16.5, false), QStringLiteral("16.5-false"));
    EXPECT_EQ(QuilloGlyph::image(22, false).size(), QSize(22, 22));
}

TEST(QuilloGlyphTest, TheWorkedNumbersAtSixteenPoints)
{
    // The box is fitted by its height: s = 13.44 / 324, drawn from x 0.284, y 1.28.
    const auto [leaf, bar] = QuilloGlyph::paths(QRectF(0, 1.28, 16, 13.44));
    EXPECT_NEAR(leaf.boundingRect().left(), 0.284, 0.01);
    EXPECT_NEAR(leaf.boundingRect().top(), 1.28, 0.01);
    EXPECT_NEAR(bar.boundingRect().right(), 0.284 + 372 * 13.44 / 324, 0.01);
    EXPECT_NEAR(bar.boundingRect().bottom(), 1.28 + 13.44, 0.01);

    const QImage plain = QuilloGlyph::image(16, false, 4);
    const QImage dotted = QuilloGlyph::image(16, true, 4);
    EXPECT_EQ(alphaAt(plain, 2.0, 3.0), 255);   // inside the leaf
    EXPECT_EQ(alphaAt(plain, 9.0, 4.0), 255);   // the bar's top band
    EXPECT_EQ(alphaAt(plain, 8.6, 11.6), 255);  // the bar's stem
    EXPECT_LT(alphaAt(plain, 7.6, 4.0), 30);    // the band cut between leaf and bar
    EXPECT_EQ(alphaAt(plain, 2.0, 12.0), 0);    // below the leaf, left of the stem
    // The dot (12.28, 1, 6.72, 6.72) and the cleared ring around it (11.28, 0, 8.72, 8.72).
    EXPECT_EQ(alphaAt(dotted, 15.6, 4.4), 255);
    EXPECT_EQ(alphaAt(dotted, 11.55, 4.4), 0);
    EXPECT_EQ(alphaAt(plain, 11.55, 4.4), 255); // without the dot the bar is there
}

TEST(QuilloGlyphTest, TheTangentArcRoundsACorner)
{
    QPainterPath path;
    path.moveTo(0, 50);
    QuilloGlyph::appendArc(path, {0, 0}, {100, 0}, 20);
    // The arc leaves the left edge at y 20 and meets the top edge at x 20.
    EXPECT_TRUE(path.contains(QPointF(0, 20)) || path.elementAt(1).y == 20);
    const QPointF end = path.currentPosition();
    EXPECT_NEAR(end.x(), 20, 1e-6);
    EXPECT_NEAR(end.y(), 0, 1e-6);
}

} // namespace
