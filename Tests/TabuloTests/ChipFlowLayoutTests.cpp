/*
 * Checks how ChipFlowLayout breaks chips into rows, what size it reports and where it places each
 * chip, with a spacing of 6 throughout. Row breaking runs from a table of cases, while size and
 * placement have a test each. Expected values are exact, so a change to the spacing means working
 * them out again.
 */
#include "ChipFlowLayout.h"

#include <gtest/gtest.h>

#include <limits>

// Found by the argument's namespace, so a failing row prints its numbers.
void PrintTo(const ChipFlowLayout::Row &row, std::ostream *os)
{
    *os << "{indices " << row.indices.size() << ", y " << row.y << ", w " << row.width << ", h " << row.height << '}';
}

namespace {

using Row = ChipFlowLayout::Row;
constexpr qreal infinite = std::numeric_limits<qreal>::infinity();

struct ArrangeCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    qreal width;
    QList<QSizeF> sizes;
    QList<Row> rows;
};

class ChipFlowArrange : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(ChipFlowArrange, BreaksRowsLikeWords)
{
    EXPECT_EQ(ChipFlowLayout::arrange(GetParam().width, GetParam().sizes, 6), GetParam().rows);
}

// Rows list their chip indices, then y, width and height. In "third_wraps", 40 + 6 + 50 makes 96;
// another 6 + 30 would pass 100, so the third chip starts a row at y 20 + 6 = 26.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChipFlowArrange,
    ::testing::Values(
        ArrangeCase{"no_children", 100, {}, {}},
        ArrangeCase{"third_wraps", 100, {{40, 20}, {50, 20}, {30, 20}}, {Row{{0, 1}, 0, 96, 20}, Row{{2}, 26, 30, 20}}},
        // 40 + 6 + 54 is exactly 100: the child stays.
        ArrangeCase{"exact_fit_stays", 100, {{40, 20}, {54, 20}}, {Row{{0, 1}, 0, 100, 20}}},
        ArrangeCase{"too_wide_alone", 100, {{30, 20}, {150, 20}, {30, 20}},
                    {Row{{0}, 0, 30, 20}, Row{{1}, 26, 150, 20}, Row{{2}, 52, 30, 20}}},
        ArrangeCase{"infinite_one_row", infinite, {{40, 20}, {50, 20}, {30, 20}}, {Row{{0, 1, 2}, 0, 132, 20}}},
        ArrangeCase{"tallest_sets_the_row", 60, {{20, 10}, {20, 30}, {20, 10}},
                    {Row{{0, 1}, 0, 46, 30}, Row{{2}, 36, 20, 10}}}),
    [](const auto &info) { return std::string(info.param.name); });

// At width 100 the rows need only 96, yet 100 is reported, with height 20 + 6 + 20 = 46. With no
// width proposed, all chips share one row of 132.
TEST(ChipFlowLayoutSize, TheProposedWidthWinsElseTheWidestRow)
{
    const QList<QSizeF> sizes{{40, 20}, {50, 20}, {30, 20}};
    EXPECT_EQ(ChipFlowLayout::sizeThatFits(100, sizes, 6), QSizeF(100, 46));
    EXPECT_EQ(ChipFlowLayout::sizeThatFits(std::nullopt, sizes, 6), QSizeF(132, 20));
    EXPECT_EQ(ChipFlowLayout::sizeThatFits(100, {}, 6), QSizeF(100, 0));
    EXPECT_EQ(ChipFlowLayout::sizeThatFits(std::nullopt, {}, 6), QSizeF(0, 0));
}

// The third chip would need 72 of the 60 available, so it drops to y 7 + 30 + 6 = 43, below the
// taller second chip.
TEST(ChipFlowLayoutPlace, RowsAreFlushLeftAndTopAligned)
{
    const QList<QSizeF> sizes{{20, 10}, {20, 30}, {20, 10}};
    EXPECT_EQ(ChipFlowLayout::place(QRectF(5, 7, 60, 100), sizes, 6),
              (QList<QPointF>{{5, 7}, {31, 7}, {5, 43}}));
}

} // namespace
