/*
 * Checks how TextCleaner::rejoin() glues screen lines that a terminal broke at its edge while
 * leaving the author's own breaks alone. Tables give lines with an optional known width and
 * compare both the resulting lines and the number of breaks taken out. Most texts are built from
 * prose(), whose exact lengths decide whether a line counts as full. GluedLine, which holds a line
 * while it grows, is compared with the plain functions on random text, and a very long paragraph
 * goes through the whole pass.
 */
#include "GluedLine.h"
#include "Graphemes.h"
#include "PristoTestSupport.h"

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Words cut to exactly `length` characters, ending in a letter (no sentence end, no code).
QString prose(int length, int seed = 0)
{
    static const QStringList words{u"terminal"_s, u"output"_s, u"wraps"_s, u"at"_s, u"the"_s, u"window"_s,
                                   u"edge"_s, u"and"_s, u"pristo"_s, u"glues"_s, u"it"_s, u"back"_s};
    QString text;
    // seed picks the first word, so lines of equal length can still differ; the index wraps around
    // at the end of the list.
    for (int i = seed; text.size() < length; ++i)
        text += words[i % words.size()] + u' ';
    text.truncate(length);
    // The cut can fall right after a space: prose(9) would be "terminal " and becomes "terminalx",
    // which keeps the length without a trailing space.
    if (text.endsWith(u' '))
        text[length - 1] = u'x';
    return text;
}

struct RejoinCase
{
    const char *name;
    QStringList lines;
    // Without a value, rejoin() has to judge the width from the lines themselves.
    std::optional<qsizetype> knownWidth;
    QStringList expected;
    // Counts the breaks taken out, not the lines that come out.
    int rejoined;
};

class Rejoin : public ::testing::TestWithParam<RejoinCase>
{
};

TEST_P(Rejoin, GluesOnlyWhatTheTerminalBroke)
{
    const auto &row = GetParam();
    TextCleaner::Report report;
    EXPECT_EQ(TextCleaner::rejoin(row.lines, row.knownWidth, report), row.expected);
    EXPECT_EQ(report.rejoinedLines, row.rejoined);
}

// Three full screen lines of one paragraph, the last one shorter.
const QString full1 = prose(60);
// 9 + 1 + 50 characters make a second line of 60, as wide as full1. Its first word has nine
// letters and would not have fitted behind full1, which is the sign of a break made by the
// terminal.
const QString full2 = u"continued"_s + prose(50, 3).prepend(u' ');
const QString tail = u"sentences are long"_s;

// In first_word_would_have_fitted the line of 52 had room for " word", 57 of 60 characters, so the
// break was the author's. In the two known_width rows the next word has 15 letters and fits in
// neither case (48 + 1 + 15 = 64, 47 + 1 + 15 = 63), so the length of the previous line alone
// decides. A list item goes on when the next line is indented to the item's text, two columns
// after "- " and four after "12. ". A short path such as a/b is no cut address and gets its space.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, Rejoin,
    ::testing::Values(
        RejoinCase{"three_screen_lines_count_two", {full1, full2, tail}, std::nullopt,
                   {full1 + u' ' + full2 + u' ' + tail}, 2},
        RejoinCase{"empty_line_ends_a_paragraph", {full1, u""_s, full2, tail}, std::nullopt,
                   {full1, u""_s, full2 + u' ' + tail}, 1},
        RejoinCase{"short_text_unchanged", {prose(39), prose(39, 1), prose(39, 2)}, std::nullopt,
                   {prose(39), prose(39, 1), prose(39, 2)}, 0},
        RejoinCase{"two_long_lines_alone", {full1, full2}, std::nullopt, {full1, full2}, 0},
        RejoinCase{"longest_line_of_45", {prose(45), u"continued"_s + prose(36, 2), prose(44, 1)}, std::nullopt,
                   {prose(45), u"continued"_s + prose(36, 2), prose(44, 1)}, 0},
        RejoinCase{"only_one_nearly_full_line", {full1, u"continued "_s + prose(40), tail}, std::nullopt,
                   {full1, u"continued "_s + prose(40), tail}, 0},
        RejoinCase{"first_word_would_have_fitted", {prose(60), u""_s, prose(52), u"word and more"_s}, std::nullopt,
                   {prose(60), u""_s, prose(52), u"word and more"_s}, 0},
        // With a known width W the previous screen line must be at least W - 12 long.
        RejoinCase{"known_width_w_minus_12", {prose(60), u""_s, prose(48), u"reconstructions"_s}, 60,
                   {prose(60), u""_s, prose(48) + u" reconstructions"_s}, 1},
        RejoinCase{"known_width_w_minus_13", {prose(60), u""_s, prose(47), u"reconstructions"_s}, 60,
                   {prose(60), u""_s, prose(47), u"reconstructions"_s}, 0},
        RejoinCase{"list_item_continuation", {u"- "_s + prose(58), u"  continuation of the item"_s, full2},
                   std::nullopt, {u"- "_s + prose(58) + u" continuation of the item"_s, full2}, 1},
        RejoinCase{"list_item_continuation_at_indent_0", {u"- "_s + prose(58), u"continuation of it"_s, full2},
                   std::nullopt, {u"- "_s + prose(58), u"continuation of it"_s, full2}, 0},
        RejoinCase{"numbered_item_continuation", {u"12. "_s + prose(56), u"    continuation"_s, full2},
                   std::nullopt, {u"12. "_s + prose(56) + u" continuation"_s, full2}, 1},
        RejoinCase{"short_path_gets_a_space", {prose(56) + u" a/b"_s, full2, tail}, std::nullopt,
                   {prose(56) + u" a/b "_s + full2 + u' ' + tail}, 2}),
    RowName());

TEST(RejoinTest, AddressCutAtTheWindowEdgeLosesNoSpace)
{
    const QString first = prose(28) + u" https://example.com/a/b/c/d/e/f"_s; // a full screen line
    // 28 characters of prose, a space and 31 of address. With another length the line might no
    // longer count as full, and the test would check something else.
    ASSERT_EQ(first.size(), 60);
    TextCleaner::Report report;
    const auto lines = TextCleaner::rejoin({first, u"gh/index.html"_s, full1}, std::nullopt, report);
    // "f" and "gh" meet without a space, since a space would split the address. full1 stays apart,
    // because the screen line before it has just 13 characters.
    EXPECT_EQ(lines, (QStringList{first + u"gh/index.html"_s, full1}));
    EXPECT_EQ(report.rejoinedLines, 1);
}

struct BreakCase
{
    const char *name;
    QString previous; // what the previous screen line ends with
    QString next;
};

class RejoinKeepsBreak : public ::testing::TestWithParam<BreakCase>
{
};

// A break made by the author: sentence ends, structures and code stay on their own lines.
TEST_P(RejoinKeepsBreak, KeepsTheAuthorsBreak)
{
    // Pads the line to 60 characters: " => x" has 5, so 55 of prose go before it. The line is then
    // full, and its width gives no reason to keep the break.
    const QString previous = prose(60 - int(GetParam().previous.size())) + GetParam().previous;
    // With full1 the text has three lines, two of them 60 long, like three_screen_lines_count_two,
    // where the breaks are removed. Two lines alone would stay apart anyway and prove nothing.
    const QStringList lines{previous, GetParam().next, full1};
    TextCleaner::Report report;
    EXPECT_EQ(TextCleaner::rejoin(lines, std::nullopt, report), lines);
    EXPECT_EQ(report.rejoinedLines, 0);
}

// A row tests one side of the break. Where the next line decides, the previous one ends in a plain
// "x"; where the previous one decides, the next is the plain word "continuation". Marks need no
// space after them to count: "#heading" and ">quoted" start a line of their own too.
INSTANTIATE_TEST_SUITE_P(
    Breaks, RejoinKeepsBreak,
    ::testing::Values(BreakCase{"full_stop", u"."_s, u"continuation"_s}, BreakCase{"exclamation", u"!"_s, u"continuation"_s},
                      BreakCase{"question", u"?"_s, u"continuation"_s}, BreakCase{"colon", u":"_s, u"continuation"_s},
                      BreakCase{"dash_item", u"x"_s, u"- item"_s}, BreakCase{"star_item", u"x"_s, u"* item"_s},
                      BreakCase{"bullet_item", u"x"_s, u"\u2022 item"_s}, BreakCase{"plus_item", u"x"_s, u"+ item"_s},
                      BreakCase{"numbered_item", u"x"_s, u"12. item"_s}, BreakCase{"paren_item", u"x"_s, u"3) item"_s},
                      BreakCase{"heading", u"x"_s, u"#heading"_s}, BreakCase{"quote", u"x"_s, u">quoted"_s},
                      BreakCase{"table", u"x"_s, u"|cell|"_s}, BreakCase{"fence", u"x"_s, u"```swift"_s},
                      BreakCase{"dollar_prompt", u"x"_s, u"$ make"_s}, BreakCase{"percent_prompt", u"x"_s, u"% make"_s},
                      BreakCase{"prompt_arrow", u"x"_s, u"\u276Fmake"_s}, BreakCase{"arrow", u"x"_s, u"\u2192next"_s},
                      BreakCase{"brace_end", u" {"_s, u"continuation"_s}, BreakCase{"semicolon_end", u";"_s, u"continuation"_s},
                      BreakCase{"paren_end", u"("_s, u"continuation"_s}, BreakCase{"next_is_code", u"x"_s, u"continuation;"_s},
                      BreakCase{"fat_arrow", u" => x"_s, u"continuation"_s}, BreakCase{"thin_arrow", u"x"_s, u"a->b"_s},
                      BreakCase{"assignment", u" = x"_s, u"continuation"_s}),
    RowName());

TEST(RejoinTest, AnAssignmentInProseIsNoCode)
{
    // " = " next to ". " is a sentence about a value, not code.
    const QString previous = u"It is set. The value x = 3 is the one used by the"_s + prose(10).prepend(u' '); // 60
    TextCleaner::Report report;
    const auto lines = TextCleaner::rejoin({previous, u"continuation"_s, full1}, std::nullopt, report);
    // The row named assignment has the same " = " and keeps its break, so the ". " earlier in this
    // line makes the difference.
    EXPECT_EQ(report.rejoinedLines, 1);
    EXPECT_EQ(lines.first(), previous + u" continuation"_s);
}

// The rejoin pass asks the growing line through GluedLine; its answers must be those of the plain
// functions on the whole text, whatever was glued on (combining marks at the seams included).
TEST(GluedLineTest, AnswersLikeThePlainFunctions)
{
    // Besides the characters the checks look for, there are some that merge with a neighbour: the
    // accent U+0301, U+0600, a regional indicator and the zero width joiner. Glued on, they can
    // change what the last character of the text so far is.
    const QStringList pieces{u" "_s,    u"="_s,      u"."_s,       u"-"_s,     u">"_s,      u":"_s,  u"/"_s,
                             u"{"_s,    u";"_s,      u"a"_s,       u"word"_s,  u"\t"_s,     u"\u00A0"_s,
                             u"\u0301"_s, u"\u0600"_s, u"://"_s,   u" = "_s,   u". "_s,     u"import "_s,
                             u"//"_s,   u"}"_s,      u"\U0001F1E9"_s, u"\u200D"_s, u"=>"_s, u"-\u0301>"_s};
    // A fixed seed keeps the texts the same from run to run.
    std::mt19937 random(7);
    const auto piece = [&] { return pieces[random() % pieces.size()]; };
    for (int round = 0; round < 4000; ++round) {
        QString first;
        for (int i = int(random() % 4); i > 0; --i)
            first += piece();
        GluedLine line(first);
        // Up to five pieces of text are glued on, and the answers are compared after each, so a
        // state that goes wrong midway shows at once. Both the first text and an appended one may
        // be empty.
        for (int step = int(random() % 6); step > 0; --step) {
            QString rest;
            for (int i = int(random() % 4); i > 0; --i)
                rest += piece();
            // Glues with a space or with nothing, the two ways in which rejoin() joins lines.
            line.append(random() % 2 ? u" " : u"", rest);
            const QString &text = line.text();
            ASSERT_EQ(line.looksLikeCode(), TextCleaner::looksLikeCode(text)) << text.toStdString();
            ASSERT_EQ(line.endsInLongToken(), TextCleaner::endsInLongToken(text)) << text.toStdString();
            // The last character can take several code units: a full stop followed by U+0301 has
            // two and is no sentence end. The size check also keeps last[0] from being read when
            // the text is empty.
            const QStringView last = Graphemes::last(text);
            ASSERT_EQ(line.endsInSentenceEnd(), last.size() == 1 && QStringView(u".!?:").contains(last[0]))
                << text.toStdString();
        }
    }
}

// Lines of 60 at a known width of 60 leave no room for a next word, so the whole text has to
// become one paragraph. The result has 3000 * 60 characters and 2999 spaces, 182999 in total,
// which makes it a test of how the pass copes with a line that keeps growing.
TEST(RejoinTest, ParagraphOfThousandsOfScreenLinesBecomesOneLine)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << prose(60, i);
    TextCleaner::Report report;
    const auto out = TextCleaner::rejoin(lines, 60, report);
    // Stops when there is not exactly one line, so first() below has something to return.
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(report.rejoinedLines, 2999);
    EXPECT_EQ(out.first(), lines.join(u' '));
}

} // namespace
