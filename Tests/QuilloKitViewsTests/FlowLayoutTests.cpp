/*
 * Checks FlowLayout::arrange(), which places boxes from left to right and begins a new line when
 * the next one does not fit, returning the total size and each box's position. One case is spelled
 * out by itself; the others are rows of a table, with chips() switching a row to the tighter,
 * top-aligned settings.
 */
#include "FlowLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(FlowLayoutTest, TheWorkedExample)
{
    // The first two take 40 + 8 + 40 = 88; the third would need 126 and wraps. The first line is
    // 24 high, so the box of 20 sits at 4 to meet its bottom edge, and the second line begins at
    // 24 + 6 = 30.
    const auto result = FlowLayout::arrange(100.0, {{40, 20}, {40, 24}, {30, 10}}, 8, 6);
    EXPECT_EQ(result.size, QSizeF(100, 40));
    EXPECT_EQ(result.positions, (QList<QPointF>{{0, 4}, {48, 0}, {0, 30}}));
}

struct FlowCase
{
    const char *name;
    // With no width the line has no limit and nothing wraps; the result is then as wide as its
    // content instead of the width given.
    std::optional<qreal> width;
    QList<QSizeF> sizes;
    QSizeF size;
    QList<QPointF> positions;
    qreal spacing = 8;
    qreal lineSpacing = 6;
    Qt::Alignment alignment = Qt::AlignBottom;
};

// The rules editor's chips: a line's children on its top edge, 6 apart along and between lines.
FlowCase chips(FlowCase flow)
{
    flow.spacing = 6;
    flow.lineSpacing = 6;
    flow.alignment = Qt::AlignTop;
    return flow;
}

class FlowLayoutTable : public ::testing::TestWithParam<FlowCase>
{
};

TEST_P(FlowLayoutTable, Arranges)
{
    const auto result = FlowLayout::arrange(GetParam().width, GetParam().sizes, GetParam().spacing, GetParam().lineSpacing,
                                            GetParam().alignment);
    EXPECT_EQ(result.size, GetParam().size);
    EXPECT_EQ(result.positions, GetParam().positions);
}

// Reaching the width exactly fits, one more wraps: 40 + 8 + 52 = 100 stays, while 53 makes 101. A
// box wider than the line gets a line of its own, and the reported width stays 100.
INSTANTIATE_TEST_SUITE_P(Cases, FlowLayoutTable,
    ::testing::Values(
        FlowCase{"empty_open_width", std::nullopt, {}, {0, 0}, {}},
        FlowCase{"empty_with_width", 100.0, {}, {100, 0}, {}},
        FlowCase{"exactly_full_stays", 100.0, {{40, 10}, {52, 10}}, {100, 10}, {{0, 0}, {48, 0}}},
        FlowCase{"one_over_wraps", 100.0, {{40, 10}, {53, 10}}, {100, 26}, {{0, 0}, {0, 16}}},
        FlowCase{"too_wide_alone", 100.0, {{150, 10}, {20, 10}}, {100, 26}, {{0, 0}, {0, 16}}},
        FlowCase{"open_width_one_line", std::nullopt, {{40, 10}, {60, 20}}, {108, 20}, {{0, 10}, {48, 0}}},
        chips(FlowCase{"chips_empty_open_width", std::nullopt, {}, {0, 0}, {}}),
        chips(FlowCase{"chips_empty_with_width", 100.0, {}, {100, 0}, {}}),
        chips(FlowCase{"chips_third_wraps", 100.0, {{40, 20}, {50, 20}, {30, 20}}, {100, 46}, {{0, 0}, {46, 0}, {0, 26}}}),
        // 40 + 6 + 54 is exactly 100: the child stays.
        chips(FlowCase{"chips_exact_fit_stays", 100.0, {{40, 20}, {54, 20}}, {100, 20}, {{0, 0}, {46, 0}}}),
        chips(FlowCase{"chips_too_wide_alone", 100.0, {{30, 20}, {150, 20}, {30, 20}}, {100, 72}, {{0, 0}, {0, 26}, {0, 52}}}),
        chips(FlowCase{"chips_open_width_one_line", std::nullopt, {{40, 20}, {50, 20}, {30, 20}}, {132, 20},
                       {{0, 0}, {46, 0}, {102, 0}}}),
        chips(FlowCase{"chips_tallest_sets_the_line", 60.0, {{20, 10}, {20, 30}, {20, 10}}, {60, 46}, {{0, 0}, {26, 0}, {0, 36}}})),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
