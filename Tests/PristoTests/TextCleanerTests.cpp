/*
 * Checks terminal-text cleaning from the inside out: first the confidence measure, then the static
 * helpers that look at a line or a list of lines, then whole clean() calls on short strings and on
 * captured fixtures. Most cases are rows of a table, where a struct holds the input with its
 * expected result and one parameterised body runs it. clean() gives an optional: empty means the
 * text is left as it was, otherwise it holds the new text and a Report of what was removed. Text
 * and report are compared together, so the right text reached by the wrong pass still fails.
 */
#include "PristoTestSupport.h"

using namespace Qt::StringLiterals;
using Confidence = TextCleaner::Confidence;

namespace {

// --- Confidence -------------------------------------------------------------------------------

struct ConfidenceCase
{
    const char *name;
    QString text;
    // The levels rise from None through Low to High. clean() compares this level with the minimum
    // it is given, so a row moved to another level here also changes which texts get cleaned.
    Confidence expected;
};

// The fixture adds no state: the rows need only the static TextCleaner::confidence(), which works
// without a TextCleaner object.
class TextCleanerConfidence : public ::testing::TestWithParam<ConfidenceCase>
{
};

TEST_P(TextCleanerConfidence, MeasuresHowSureItIsOfTerminalOutput)
{
    EXPECT_EQ(TextCleaner::confidence(GetParam().text), GetParam().expected);
}

// Several rows stand on both sides of a limit. One line needs four trailing spaces for High and
// gets None with three, while two lines with two each are enough. A margin counts as Low on two
// lines but not on one, and numbering needs three lines, not two. A corner is a marker only with a
// space after it, because a corner followed by a dash is a tree branch.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextCleanerConfidence,
    ::testing::Values(
        ConfidenceCase{"empty", u""_s, Confidence::None},
        ConfidenceCase{"blank_lines_only", u"  \n\t\n\u00A0"_s, Confidence::None},
        ConfidenceCase{"plain_line", u"hello"_s, Confidence::None},
        ConfidenceCase{"one_line_four_trailing", u"hello    "_s, Confidence::High},
        ConfidenceCase{"one_line_three_trailing", u"hello   "_s, Confidence::None},
        ConfidenceCase{"two_padded_lines", u"a  \nb  "_s, Confidence::High},
        ConfidenceCase{"record_marker", u"\u23FA Done"_s, Confidence::High},
        ConfidenceCase{"sparkle_marker", u"  \u2726 Tip"_s, Confidence::High},
        ConfidenceCase{"corner_marker_with_space", u"\u2514 done"_s, Confidence::High},
        ConfidenceCase{"corner_without_space", u"\u2514\u2500 done"_s, Confidence::None},
        ConfidenceCase{"border_line", u"\u256D\u2500\u2500\u256E"_s, Confidence::High},
        ConfidenceCase{"vertical_only_line_is_framed", u"\u2502  \u2502"_s, Confidence::High},
        // The │ of a `tree` row leads on to a branch: no frame. A box still closes with its own.
        ConfidenceCase{"tree_rows_are_no_frame", u"\u2502\u00A0\u00A0 \u251C\u2500\u2500 a.cpp\n\u2502   \u2514\u2500\u2500 b.cpp"_s,
                       Confidence::None},
        ConfidenceCase{"box_with_an_empty_first_cell", u"\u2502    \u2502 alpha \u2502"_s, Confidence::High},
        ConfidenceCase{"margin_of_two", u"  a\n  b"_s, Confidence::Low},
        ConfidenceCase{"margin_of_two_one_line", u"  a"_s, Confidence::None},
        ConfidenceCase{"three_numbered_lines", u"1 \u2502 a\n2 \u2502 b\n3 \u2502 c"_s, Confidence::Low},
        ConfidenceCase{"two_numbered_lines", u"1 \u2502 a\n2 \u2502 b"_s, Confidence::None},
        // Measured before line endings are normalised: spaces before a CR are not trailing.
        ConfidenceCase{"spaces_before_carriage_returns", u"a  \r\nb  \r\n"_s, Confidence::None}),
    RowName());

// --- Line helpers -----------------------------------------------------------------------------

TEST(TextCleanerTest, IndentTrailingSpacesAndMarkers)
{
    // Only spaces count as indentation: a line of three spaces gives 3, while a leading tab gives
    // 0.
    EXPECT_EQ(TextCleaner::indent(u""_s), 0);
    EXPECT_EQ(TextCleaner::indent(u"   "_s), 3);
    EXPECT_EQ(TextCleaner::indent(u"\tx"_s), 0);
    // Trailing blanks are wider than indentation: the space, the tab and the no-break space after
    // "a" make 3. The thin space U+2009 in the next check is not one of them and gives 0.
    EXPECT_EQ(TextCleaner::trailingSpaceCount(u"a \t\u00A0"_s), 3);
    EXPECT_EQ(TextCleaner::trailingSpaceCount(u"a\u2009"_s), 0);
    // The index is where the marker itself stands, past the indentation: two spaces put it at 2. A
    // missing marker is nullopt and not 0, since 0 is a valid position.
    EXPECT_EQ(TextCleaner::markerIndex(u"  \u23FA x"_s), 2);
    EXPECT_EQ(TextCleaner::markerIndex(u"\u2514 x"_s), 0);
    // Without the space the corner may be part of a drawing. The two checks after it cover a
    // marker behind other text and a line of blanks, neither of which has a marker to report.
    EXPECT_EQ(TextCleaner::markerIndex(u"\u2514x"_s), std::nullopt);
    EXPECT_EQ(TextCleaner::markerIndex(u"x \u23FA"_s), std::nullopt);
    EXPECT_EQ(TextCleaner::markerIndex(u"   "_s), std::nullopt);
}

struct PrefixCase
{
    const char *name;
    QString line;
    // The first number is the value read from the line, the second the length of the prefix to
    // cut, counted from the start of the line with indentation and separator included.
    std::optional<TextCleaner::LineNumber> expected;
};

// Like the confidence fixture it holds no state, as lineNumberPrefix() is static and judges one
// line without its neighbours. Whether numbers follow each other is settled by lineNumberRuns().
class TextCleanerLineNumber : public ::testing::TestWithParam<PrefixCase>
{
};

TEST_P(TextCleanerLineNumber, FindsTheGutter)
{
    EXPECT_EQ(TextCleaner::lineNumberPrefix(GetParam().line), GetParam().expected);
}

// The length can be traced by hand: in "  12 │ word" two spaces, two digits, a space, the bar and
// one more space make 7. One space after a bar belongs to the prefix, but none after a tab.
// Leading zeros count for the length and not for the value, so "007→x" gives 7 and 4. Digits
// without a separator, seven digits, or a plain "|" give no prefix.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextCleanerLineNumber,
    ::testing::Values(
        PrefixCase{"bar_and_space", u"  12 \u2502 word"_s, TextCleaner::LineNumber{12, 7}},
        PrefixCase{"arrow", u"3\u2192a"_s, TextCleaner::LineNumber{3, 2}},
        PrefixCase{"tab", u"7\tword"_s, TextCleaner::LineNumber{7, 2}},
        // The space after a tab is the line's own indentation (cat -n of indented code).
        PrefixCase{"tab_keeps_indentation", u"     7\t    code"_s, TextCleaner::LineNumber{7, 7}},
        PrefixCase{"separator_at_end", u"5 \u2502"_s, TextCleaner::LineNumber{5, 3}},
        PrefixCase{"leading_zeros", u"007\u2192x"_s, TextCleaner::LineNumber{7, 4}},
        PrefixCase{"seven_digits", u"1234567 \u2502 x"_s, std::nullopt},
        PrefixCase{"digits_then_letter", u"12a \u2502 x"_s, std::nullopt},
        PrefixCase{"digits_alone", u"  12"_s, std::nullopt},
        PrefixCase{"digits_and_spaces", u"12  "_s, std::nullopt},
        PrefixCase{"other_separator", u"12 | x"_s, std::nullopt},
        // A table row whose first column counts 1, 2, 3 keeps its column.
        PrefixCase{"table_row", u"  1  \u2502 alpha \u2502 12 KB"_s, std::nullopt}),
    RowName());

TEST(TextCleanerTest, LineNumberRunsAreConsecutiveBlocks)
{
    using Run = TextCleaner::Run;
    // Each pair is a line index and the length of its prefix, 4 for "1 │ ". The fourth line starts
    // again at 1, so it opens a second run. The line "x" has no number, and 5 does not follow 2,
    // so the last line forms a run of its own.
    const QStringList restarting{u"1 \u2502 a"_s, u"2 \u2502 b"_s, u"3 \u2502 c"_s,
                                 u"1 \u2502 d"_s, u"2 \u2502 e"_s, u"x"_s, u"5 \u2502 f"_s};
    EXPECT_EQ(TextCleaner::lineNumberRuns(restarting),
              (std::vector<Run>{{{0, 4}, {1, 4}, {2, 4}}, {{3, 4}, {4, 4}}, {{6, 4}}}));

    // nl leaves blank lines unnumbered; cat -n's blank lines lose their tab to the padding pass.
    const QStringList gaps{u"     1\tone"_s, u"   "_s, u"     2\ttwo"_s, u"     3"_s, u"     4\tfour"_s, u"  9"_s};
    // The blank line at index 1 is skipped without breaking the run. "     3" has lost its tab, so
    // its prefix is 6 long instead of 7, and it is accepted because 3 follows 2. The bare 9 does
    // not continue the count and stays out.
    EXPECT_EQ(TextCleaner::lineNumberRuns(gaps), (std::vector<Run>{{{0, 7}, {2, 7}, {3, 6}, {4, 7}}}));
}

TEST(TextCleanerTest, MarginAtEachLevel)
{
    // At High the first line with text does not set the margin: the other two give 4, and "
    // first" loses just the 2 spaces it has. The lines are changed in place. The empty line has
    // nothing to lose, so three lines are counted, not four.
    QStringList lines{u""_s, u"  first"_s, u"    second"_s, u"    third"_s};
    TextCleaner::Report report;
    EXPECT_EQ(TextCleaner::stripMargin(lines, Confidence::High, report), 4);
    EXPECT_EQ(lines, (QStringList{u""_s, u"first"_s, u"second"_s, u"third"_s}));
    EXPECT_EQ(report.marginLines, 3);

    // The same kind of text at Low takes the smallest indentation of all its lines, here 2, so the
    // second line keeps two spaces that may be real structure.
    lines = QStringList{u"  first"_s, u"    second"_s};
    report = {};
    EXPECT_EQ(TextCleaner::stripMargin(lines, Confidence::Low, report), 2);
    EXPECT_EQ(lines, (QStringList{u"first"_s, u"  second"_s}));

    // A first line copied from its first character, without the margin of the others.
    lines = QStringList{u"flush"_s, u"  indented"_s, u"   more"_s};
    report = {};
    // "flush" has no indentation and would force the margin to 0 if it were counted. The others
    // give 2, so "   more" keeps one space, and the report counts only the two lines that changed.
    EXPECT_EQ(TextCleaner::stripMargin(lines, Confidence::High, report), 2);
    EXPECT_EQ(lines, (QStringList{u"flush"_s, u"indented"_s, u" more"_s}));
    EXPECT_EQ(report.marginLines, 2);
}

TEST(TextCleanerTest, ReportSentences)
{
    EXPECT_TRUE(TextCleaner::Report{}.parts().isEmpty());
    // The fields are filled by position: margin lines, trailing spaces, markers, borders, line
    // numbers, rejoined lines. The sentences come out in the same order, and a count of 1 takes
    // the singular.
    const TextCleaner::Report one{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(one.parts(), (QStringList{u"Removed the margin from 1 line"_s, u"Removed 1 trailing space"_s,
                                        u"Removed 1 marker"_s, u"Removed 1 border"_s, u"Removed 1 line number"_s,
                                        u"Rejoined 1 wrapped line"_s}));
    // A count of 0 yields no sentence, so the markers and line numbers are absent and four
    // sentences remain.
    const TextCleaner::Report many{12, 2, 0, 5, 0, 3};
    EXPECT_EQ(many.parts(), (QStringList{u"Removed the margin from 12 lines"_s, u"Removed 2 trailing spaces"_s,
                                         u"Removed 5 borders"_s, u"Rejoined 3 wrapped lines"_s}));
}

// --- Cleaning ---------------------------------------------------------------------------------

struct CleanCase
{
    const char *name;
    QString text;
    // The lowest confidence at which the text may be changed. It only admits the text: how the
    // margin is measured depends on the confidence found in the text itself.
    Confidence minimum;
    // Empty means that clean() must return nothing, which is different from returning an empty
    // text.
    std::optional<QString> expected;
    // Compared only if a result is expected, so rows without one leave it as {}.
    TextCleaner::Report report;
};

class TextCleanerClean : public ::testing::TestWithParam<CleanCase>
{
};

TEST_P(TextCleanerClean, Cleans)
{
    const auto &row = GetParam();
    const auto result = TextCleaner{}.clean(row.text, row.minimum);
    // This has to be an ASSERT: if only one side held a value, the lines below would dereference
    // an empty optional. An unwanted result is printed to show what was changed.
    ASSERT_EQ(result.has_value(), row.expected.has_value()) << (result ? result->text.toStdString() : "");
    // Both sides are empty here, so the row has passed and there is no text or report to compare.
    if (!result)
        return;
    EXPECT_EQ(result->text, *row.expected);
    EXPECT_EQ(result->report, row.report) << result->report.parts().join(u"; ").toStdString();
}

// Shortens the rows by fixing the last field, the rejoined lines, at 0. A row that expects lines
// to be rejoined has to build its Report in full.
TextCleaner::Report counts(int margin, int padding, int markers, int borders, int numbers)
{
    return TextCleaner::Report{margin, padding, markers, borders, numbers, 0};
}

// The counts show which pass took what. "a    ", "b " and "c  " lose 4 + 1 + 2 = 7 spaces, while
// blanks inside a frame go with its border and count as no padding. A box around one row makes 3
// borders: top, row and bottom. Text behind a removed marker still counts as a margin line. In
// "high_margin_skips_first_line" the trailing spaces raise the text to High, so "second" loses all
// 4 spaces even though the minimum is Low. Colour codes and carriage returns disappear uncounted.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextCleanerClean,
    ::testing::Values(
        CleanCase{"not_terminal_output", u"plain words"_s, Confidence::Low, std::nullopt, {}},
        CleanCase{"keeps_one_final_break", u"\n\n\u23FA Done\n\n\n"_s, Confidence::Low, u"Done\n"_s,
                  counts(1, 0, 1, 0, 0)},
        CleanCase{"padding_counts_single_spaces", u"a    \nb \nc  "_s, Confidence::Low, u"a\nb\nc"_s,
                  counts(0, 7, 0, 0, 0)},
        CleanCase{"frame_keeps_columns", u"\u256D\u2500\u2500\u2500\u2500\u256E\n\u2502 hi \u2502\n\u2570\u2500\u2500\u2500\u2500\u256F"_s,
                  Confidence::Low, u"hi"_s, counts(1, 0, 0, 3, 0)},
        CleanCase{"tree_under_a_marker_keeps_its_branches",
                  u"\u23FA Bash(tree src)\n  src\n  \u251C\u2500\u2500 a\n  \u2502   \u2514\u2500\u2500 b\n  \u2514\u2500\u2500 c"_s,
                  Confidence::Low,
                  u"Bash(tree src)\nsrc\n\u251C\u2500\u2500 a\n\u2502   \u2514\u2500\u2500 b\n\u2514\u2500\u2500 c"_s,
                  counts(5, 0, 1, 0, 0)},
        CleanCase{"boxed_tree_loses_its_box",
                  u"\u256D\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u256E\n"
                  u"\u2502 src        \u2502\n\u2502 \u251C\u2500\u2500 a     \u2502\n\u2502 \u2502   \u2514\u2500\u2500 b \u2502\n"
                  u"\u2570\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u256F"_s,
                  Confidence::Low, u"src\n\u251C\u2500\u2500 a\n\u2502   \u2514\u2500\u2500 b"_s, counts(3, 0, 0, 5, 0)},
        CleanCase{"numbered_lines_in_a_terminal", u"1 \u2502 a\n2 \u2502 b\n3 \u2502 c"_s, Confidence::Low,
                  u"a\nb\nc"_s, counts(0, 0, 0, 0, 3)},
        CleanCase{"numbered_lines_in_an_editor", u"1 \u2502 a\n2 \u2502 b\n3 \u2502 c"_s, Confidence::High,
                  std::nullopt, {}},
        CleanCase{"two_numbered_lines_stay", u"  1 \u2502 a\n  2 \u2502 b"_s, Confidence::Low,
                  u"1 \u2502 a\n2 \u2502 b"_s, counts(2, 0, 0, 0, 0)},
        CleanCase{"restarting_numbering", u"1 \u2502 a\n2 \u2502 b\n3 \u2502 c\n1 \u2502 d\n2 \u2502 e\n3 \u2502 f"_s,
                  Confidence::Low, u"a\nb\nc\nd\ne\nf"_s, counts(0, 0, 0, 0, 6)},
        CleanCase{"low_margin_is_smallest", u"  first\n    second"_s, Confidence::Low, u"first\n  second"_s,
                  counts(2, 0, 0, 0, 0)},
        CleanCase{"high_margin_skips_first_line", u"  first  \n    second  \n    third"_s, Confidence::Low,
                  u"first\nsecond\nthird"_s, counts(3, 4, 0, 0, 0)},
        CleanCase{"crlf_and_colours_go_with_the_margin", u"  \x1B[1mbold\x1B[0m\r\n  plain\r\n"_s, Confidence::Low,
                  u"bold\nplain\n"_s, counts(2, 0, 0, 0, 0)}),
    RowName());

// --- Real captures ----------------------------------------------------------------------------

struct CaptureCase
{
    const char *name;
    // Names of fixture files, read through pristoFixture() when the test runs and not when the
    // table is built.
    const char *capture;
    const char *expected;
    Confidence minimum;
    // The complete list of report sentences, in order. A sentence that is not listed is therefore
    // a check too: that pass must have found nothing to count.
    QStringList parts;
};

class TextCleanerCapture : public ::testing::TestWithParam<CaptureCase>
{
};

TEST_P(TextCleanerCapture, CleansWhatTheUserMeantToCopy)
{
    const auto &row = GetParam();
    // The cleaner is built with true here, unlike the short cases above, and these are the rows
    // whose reports contain rejoined lines.
    const auto result = TextCleaner{true}.clean(pristoFixture(row.capture), row.minimum);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, pristoFixture(row.expected));
    EXPECT_EQ(result->report.parts(), row.parts);
}

// The minimum differs by row: the box table and the assistant session must pass even at High,
// while the other captures are only asked to pass at Low. A change in any pass can shift the
// numbers, so compare the new text with the expected fixture before adjusting a count.
INSTANTIATE_TEST_SUITE_P(
    Captures, TextCleanerCapture,
    ::testing::Values(
        CaptureCase{"cat_n_of_python", "cat-n.txt", "cat-n.expected.txt", Confidence::Low,
                    {u"Removed 3 trailing spaces"_s, u"Removed 11 line numbers"_s}},
        CaptureCase{"nl", "nl.txt", "nl.expected.txt", Confidence::Low, {u"Removed 4 line numbers"_s}},
        CaptureCase{"nl_with_an_unnumbered_blank_line", "nl-blank-line.txt", "nl-blank-line.expected.txt",
                    Confidence::Low, {u"Removed 7 trailing spaces"_s, u"Removed 4 line numbers"_s}},
        CaptureCase{"sqlite_box_table", "boxed-table.txt", "boxed-table.expected.txt", Confidence::High,
                    {u"Removed the margin from 4 lines"_s, u"Removed 7 borders"_s}},
        CaptureCase{"git_log_graph", "git-log-graph.txt", "git-log-graph.expected.txt", Confidence::Low,
                    {u"Removed 4 trailing spaces"_s}},
        CaptureCase{"coloured_git_log", "ansi-git-log.txt", "ansi-git-log.expected.txt", Confidence::Low,
                    {u"Removed 4 trailing spaces"_s}},
        CaptureCase{"paragraph_wrapped_at_60_columns", "wrapped-paragraph.txt", "wrapped-paragraph.expected.txt",
                    Confidence::Low,
                    {u"Removed the margin from 6 lines"_s, u"Removed 5 trailing spaces"_s, u"Rejoined 5 wrapped lines"_s}},
        CaptureCase{"assistant_session", "assistant-session.txt", "assistant-session.expected.txt", Confidence::High,
                    {u"Removed 78 trailing spaces"_s, u"Removed 3 markers"_s, u"Removed 5 borders"_s,
                     u"Rejoined 2 wrapped lines"_s}}),
    RowName());

TEST(TextCleanerTest, CleanedOutputIsNotCleanedAgain)
{
    // Cleaning must settle after one pass, or text that is handled twice would lose more each
    // time. The second call uses Low, so even weak signs left in the result, such as a remaining
    // margin or a run of numbers, would fail the test.
    for (const char *capture : {"cat-n.txt", "boxed-table.txt", "assistant-session.txt", "wrapped-paragraph.txt"}) {
        const auto once = TextCleaner{true}.clean(pristoFixture(capture), Confidence::Low);
        // Stops the test at the first capture that is not cleaned, since the next line reads the
        // text of the result.
        ASSERT_TRUE(once.has_value()) << capture;
        EXPECT_FALSE(TextCleaner{true}.clean(once->text, Confidence::Low).has_value()) << capture;
    }
}

} // namespace
