/*
 * Checks the look the views share: light and dark colours, the display font with its fallback, and
 * the symbol lookup. The palette test switches one object between both modes and measures text
 * contrast beside the exact colours. The font test relies on its order: it asks for a fallback
 * first, then registers the font folder, and that changes what later calls in the same process
 * return.
 */
#include "PageLook.h"
#include "Palette.h"
#include "QtPrinters.h"
#include "QuilloFont.h"
#include "Symbols.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(PaletteTest, LightAndDarkVariants)
{
    Palette palette;
    palette.setDark(false);
    EXPECT_EQ(palette.quillo(), QColor::fromRgbF(0.18f, 0.34f, 0.88f));
    EXPECT_GE(PageLook::contrast(palette.blue(), palette.window()), PageLook::textContrast);
    // Compared with a tolerance, since QColor keeps a channel in 16 bits: 0.06 is stored as 3932
    // of 65535 and reads back slightly lower.
    EXPECT_NEAR(palette.mist().alphaF(), 0.06, 1e-3);
    palette.setDark(true);
    EXPECT_EQ(palette.quillo(), QColor::fromRgbF(0.28f, 0.41f, 0.95f));
    // In dark the blue of text is lighter than the blue behind white text: each reads at 4.5:1.
    EXPECT_GE(PageLook::contrast(Qt::white, palette.quillo()), PageLook::textContrast);
    EXPECT_GE(PageLook::contrast(palette.blue(), palette.window()), PageLook::textContrast);
    EXPECT_EQ(palette.amber(), QColor::fromRgbF(0.961f, 0.62f, 0.043f));
    EXPECT_NEAR(palette.highlight().alphaF(), 0.1, 1e-3);
}

TEST(QuilloFontTest, FallsBackUntilTheFaceIsRegisteredThenCaches)
{
    // Size and weight each keep one decimal, so the whole number 16 becomes 16.0 and has the same
    // form as 12.5.
    EXPECT_EQ(QuilloFont::cacheKey(16, 600), QStringLiteral("16.0-600.0"));
    EXPECT_EQ(QuilloFont::cacheKey(12.5, 500), QStringLiteral("12.5-500.0"));

    // Has to come before the registration below, or the real face would answer. The fallback caps
    // the weight: 800 is asked for and DemiBold comes back.
    const QFont fallback = QuilloFont::display(22, 800);
    EXPECT_FALSE(fallback.family().startsWith(QuilloFont::family));
    EXPECT_EQ(fallback.weight(), QFont::DemiBold);

    // Only .ttf and .otf files directly inside the folder register.
    EXPECT_EQ(QuilloFont::registerDirectory(QStringLiteral(QUILLO_FIXTURES "/no-such-folder")), 0);
    EXPECT_EQ(QuilloFont::registerDirectory(QStringLiteral(":/QuilloKit/Fonts")), 2);
    ASSERT_TRUE(QuilloFont::isAvailable());
    const QFont semibold = QuilloFont::display(16, 600);
    EXPECT_TRUE(QFontInfo(semibold).family().startsWith(QuilloFont::family)) << QFontInfo(semibold).family().toStdString();
    EXPECT_EQ(semibold.pixelSize(), 16);
    EXPECT_EQ(QuilloFont::display(16, 600), semibold);
    EXPECT_EQ(QuilloFont::display(17, 700).weight(), QFont::Bold);
}

TEST(SymbolsTest, EveryNameTheViewsUseHasAnIconAndUnknownNamesGetTheNeutralOne)
{
    for (const char *name : {"gearshape", "chevron.left", "chevron.right", "xmark", "power", "square.grid.2x2",
                             "exclamationmark.triangle", "square.on.square", "folder", "accessibility", "mic",
                             "doc.on.clipboard", "text.alignleft", "lock.shield", "hands.clap.fill"})
        EXPECT_TRUE(Symbols::hasSymbol(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(Symbols::hasSymbol(QStringLiteral("no.such.symbol")));
    EXPECT_EQ(Symbols::fileFor(QStringLiteral("no.such.symbol")), Symbols::fileFor(QStringLiteral("circle")));
    const QImage image = Symbols::render(QStringLiteral("no.such.symbol"), QSize(24, 24), Qt::red);
    ASSERT_FALSE(image.isNull());
    // An image can be non-null and still fully transparent, so the pixels are searched for one
    // with some alpha. Both loops stop at the first hit.
    bool drawn = false;
    for (int y = 0; y < 24 && !drawn; ++y)
        for (int x = 0; x < 24 && !drawn; ++x)
            drawn = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn);
}

} // namespace
