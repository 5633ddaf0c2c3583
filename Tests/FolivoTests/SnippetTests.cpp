#include "Snippet.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// "w000 w001 …": words of four characters and a space, so word n starts at character 5n.
QString words(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(u"w%1"_s.arg(i, 3, 10, QChar(u'0')));
    return out.join(u' ');
}

QString withWordAt(QString text, qsizetype at, const QString &word)
{
    text.replace(at, word.size(), word);
    return text;
}

} // namespace

TEST(Snippet, EmptyOrWhiteText)
{
    EXPECT_EQ(Snippet::make({}, {u"a"_s}, 90), Snippet::Result{});
    EXPECT_EQ(Snippet::make(u" \n\t "_s, {u"a"_s}, 90), Snippet::Result{});
}

struct WindowCase
{
    const char *name;
    QString text;
    QStringList words;
    qsizetype radius;
    QString excerpt;
};
class SnippetWindowTable : public ::testing::TestWithParam<WindowCase>
{
};
TEST_P(SnippetWindowTable, CutsAroundTheFirstWord)
{
    EXPECT_EQ(Snippet::make(GetParam().text, GetParam().words, GetParam().radius).text, GetParam().excerpt);
}
// The 50-character text: "w000 … w009" (49 characters) and one more.
INSTANTIATE_TEST_SUITE_P(Cases, SnippetWindowTable,
    ::testing::Values(
        WindowCase{"short_text_whole", words(10) + u"x"_s, {u"w004"_s}, 90, words(10) + u"x"_s},
        // The window starts at character 10, the first character of w002, which is dropped all the same.
        WindowCase{"match_at_40_drops_cut_word", words(10), {u"w008"_s}, 90, u"…w003 w004 w005 w006 w007 w008 w009"_s},
        WindowCase{"match_at_20_starts_at_start", words(10), {u"w004"_s}, 90, words(10)},
        WindowCase{"no_word_found", words(100), {u"zzz"_s}, 3, u"w000 w…"_s},
        WindowCase{"window_starts_at_space", u"aaaa bbbb cccc"_s, {u"cccc"_s}, 18, u"…bbbb cccc"_s},
        WindowCase{"window_without_space", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"_s, {u"b"_s}, 9, u"…"_s},
        WindowCase{"squeezes_white_space", u"  one\n\n two \t three "_s, {u"two"_s}, 90, u"one two three"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Snippet, LongTextWindowAndRanges)
{
    const QString text = words(100); // 499 characters
    const Snippet::Result result = Snippet::make(text, {u"w020"_s}, 90);
    // The match is at 100: the window is 70 to 249, its cut first word "w014"'s rest dropped.
    EXPECT_TRUE(result.text.startsWith(u"…w015 "_s)) << result.text.toStdString();
    EXPECT_TRUE(result.text.endsWith(u"…"_s));
    // 180 characters less the word w014 and the spaces at both ends, and two ellipses.
    EXPECT_EQ(result.text.size(), 1 + 174 + 1);
    ASSERT_EQ(result.ranges.size(), 1u);
    EXPECT_EQ(result.text.mid(result.ranges[0].start, 4), u"w020"_s);
}

TEST(Snippet, EarliestOfSeveralWordsIsTheAnchor)
{
    QString text = words(100);
    text = withWordAt(text, 400, u"beta"_s);
    text = withWordAt(text, 120, u"alfa"_s);
    const Snippet::Result result = Snippet::make(text, {u"beta"_s, u"alfa"_s}, 90);
    EXPECT_TRUE(result.text.startsWith(u"…w019 "_s)) << result.text.toStdString();
}

TEST(Snippet, RangesOfRepeatedAndDoubledWords)
{
    const Snippet::Result result = Snippet::make(u"Plan the PLAN, plan!"_s, {u"plan"_s, u"plan"_s}, 90);
    EXPECT_EQ(result.text, u"Plan the PLAN, plan!"_s);
    const std::vector<Snippet::Range> expected{{0, 4}, {0, 4}, {9, 13}, {9, 13}, {15, 19}, {15, 19}};
    EXPECT_EQ(result.ranges, expected);
}

TEST(Snippet, PositionsCountUserPerceivedCharacters)
{
    // Each flag is one character of four code units; the decomposed é is one of two.
    const QString text = u"\U0001F1E9\U0001F1EA \U0001F1EB\U0001F1F7 cafe\u0301 menu"_s;
    const Snippet::Result result = Snippet::make(text, {u"cafe"_s, u"menu"_s}, 90);
    EXPECT_EQ(result.text, text);
    const std::vector<Snippet::Range> expected{{4, 8}, {9, 13}};
    EXPECT_EQ(result.ranges, expected);
}

TEST(Snippet, FoldingThatChangesLengthDropsRanges)
{
    // ß folds to "ss": the excerpt starts at the start and carries no ranges.
    const Snippet::Result result = Snippet::make(u"Straße und Plan"_s, {u"plan"_s}, 90);
    EXPECT_EQ(result.text, u"Straße und Plan"_s);
    EXPECT_TRUE(result.ranges.empty());
}
