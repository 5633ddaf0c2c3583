/*
 * Runs copied texts through MarkdownFlattener and compares the flattened text together with the
 * phrases that report the changes. flatten() answers with an optional, so a case can also expect
 * that a text is left alone. Short copies sit in a table, a longer chat answer comes from fixture
 * files, and other tests cover the size limit and the app tables. The link pattern has two tests
 * of its own: random texts compared with a simpler pattern, and very long inputs full of broken
 * marks.
 */
#include "IcuRegex.h"
#include "PristoTestSupport.h"

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Rows fill this struct in field order, so replacesEmDashes can be left off at the end and stays
// false.
struct FlattenCase
{
    const char *name;
    QString copied;
    // std::nullopt means that flatten() gives no result for the copy, which is not the same as a
    // result with unchanged text and no parts.
    std::optional<MarkdownFlattener::Result> expected;
    bool replacesEmDashes = false;
};

class MarkdownFlatten : public ::testing::TestWithParam<FlattenCase>
{
};

TEST_P(MarkdownFlatten, Flattens)
{
    // Comparing the optionals checks presence, text and parts in one go. The parts are a list, so
    // the order of the phrases counts too.
    EXPECT_EQ(MarkdownFlattener{GetParam().replacesEmDashes}.flatten(GetParam().copied), GetParam().expected);
}

MarkdownFlattener::Result flat(const QString &text, const QStringList &parts)
{
    return {text, parts};
}

// The rows with code outside fences share the start "# Setup" and "**Run** this:". As
// heading_and_bold shows, one heading and one bold word are enough for a result, so it is the last
// line that makes flatten() give none. In empty_lines_collapse the line of two spaces does not
// count as empty: it stays, and the two empty lines after it become one. In em_dashes_replaced a
// dash with spaces and a bare one both end up as " - ", without doubled spaces. Rules and quote
// marks are taken out without being reported, and by themselves they give no result.
INSTANTIATE_TEST_SUITE_P(
    Answers, MarkdownFlatten,
    ::testing::Values(
        FlattenCase{"empty", u""_s, std::nullopt},
        FlattenCase{"one_bold_word_alone", u"This is **important** to know."_s, std::nullopt},
        FlattenCase{"three_bold_words", u"**a** then **b** and **c**"_s,
                    flat(u"a then b and c"_s, {u"Removed 3 bold markers"_s})},
        FlattenCase{"two_headings", u"# One\ntext\n## Two"_s,
                    flat(u"One\ntext\nTwo"_s, {u"Removed 2 heading marks"_s})},
        FlattenCase{"heading_and_bold", u"# Title\nA **bold** word"_s,
                    flat(u"Title\nA bold word"_s, {u"Removed 1 bold marker"_s, u"Removed 1 heading mark"_s})},
        FlattenCase{"code_outside_fences", u"# Setup\n**Run** this:\nx = compute(1)"_s, std::nullopt},
        FlattenCase{"return_line_outside_fences", u"# Setup\n**Run** this:\nreturn value"_s, std::nullopt},
        FlattenCase{"decorator_outside_fences", u"# Setup\n**Run** this:\n@Test"_s, std::nullopt},
        FlattenCase{"semicolon_outside_fences", u"# Setup\n**Run** this:\ncall();"_s, std::nullopt},
        FlattenCase{"code_inside_fences_is_kept",
                    u"## Example\n```python\nx = compute(1)\nreturn  **x**\n```\nDone."_s,
                    flat(u"Example\nx = compute(1)\nreturn  **x**\nDone."_s,
                         {u"Removed 1 bold marker"_s, u"Removed 1 heading mark"_s, u"Removed code marks"_s})},
        FlattenCase{"links", u"- [Docs](https://example.com/docs)\n- [https://a.b/c](https://a.b/c)\n- [ftp](ftp://x.y)"_s,
                    flat(u"\u2022 Docs (https://example.com/docs)\n\u2022 https://a.b/c\n\u2022 [ftp](ftp://x.y)"_s,
                         {u"Turned 3 list items into bullets"_s, u"Wrote out 2 links"_s})},
        FlattenCase{"indented_bullet_and_numbers",
                    u"# List\n  - nested item\n-word\n- \n1. first\n* star"_s,
                    flat(u"List\n  \u2022 nested item\n-word\n- \n1. first\n\u2022 star"_s,
                         {u"Removed 1 heading mark"_s, u"Turned 2 list items into bullets"_s})},
        FlattenCase{"rules_dropped_two_hyphens_kept", u"# A\n---\n***\n___\n--\n# B"_s,
                    flat(u"A\n--\nB"_s, {u"Removed 2 heading marks"_s})},
        FlattenCase{"quotes_lose_their_mark", u"> quoted\n>  two spaces\n**bold**"_s,
                    flat(u"quoted\n two spaces\nbold"_s, {u"Removed 1 bold marker"_s})},
        FlattenCase{"only_rules_and_quotes_give_nothing", u"> quoted\n---\nplain"_s, std::nullopt},
        FlattenCase{"empty_lines_collapse", u"\n\n# A\n\n\n\ntext\n  \n\n\n**b** **c**\n\n"_s,
                    flat(u"A\n\ntext\n  \n\nb c"_s, {u"Removed 2 bold markers"_s, u"Removed 1 heading mark"_s})},
        FlattenCase{"inline_marks", u"# T\nuse `ls -la`, *really* and __this__, a * b, snake_case_name and 2*3*4"_s,
                    flat(u"T\nuse ls -la, really and this, a * b, snake_case_name and 2*3*4"_s,
                         {u"Removed 1 bold marker"_s, u"Removed 1 heading mark"_s, u"Removed code marks"_s})},
        FlattenCase{"em_dashes_kept", u"# A \u2014 B\n**x**"_s,
                    flat(u"A \u2014 B\nx"_s, {u"Removed 1 bold marker"_s, u"Removed 1 heading mark"_s})},
        FlattenCase{"em_dashes_replaced", u"# A \u2014 B\n**x**\u2014y"_s,
                    flat(u"A - B\nx - y"_s,
                         {u"Removed 1 bold marker"_s, u"Removed 1 heading mark"_s, u"Replaced 2 em dashes"_s}),
                    true},
        FlattenCase{"crlf_line_ends", u"# A\r\n**b**\r\n"_s,
                    flat(u"A\nb"_s, {u"Removed 1 bold marker"_s, u"Removed 1 heading mark"_s})}),
    RowName());

TEST(MarkdownFlattenerTest, ChatAnswer)
{
    const auto result = MarkdownFlattener{}.flatten(pristoFixture("chat-answer.md"));
    // Stops here when there is no result, since the lines below dereference it.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, pristoFixture("chat-answer.expected.txt"));
    EXPECT_EQ(result->parts, (QStringList{u"Removed 1 bold marker"_s, u"Removed 1 heading mark"_s,
                                          u"Turned 3 list items into bullets"_s, u"Wrote out 2 links"_s,
                                          u"Removed code marks"_s}));
}

TEST(MarkdownFlattenerTest, RefusesTextsOverOneHundredThousandCharacters)
{
    const QString head = u"# A\n**b**\n"_s;
    // head is 10 characters long, so 99990 x bring the text to exactly 100000. Its heading and
    // bold word are enough for a result, which leaves the length as the one reason for a refusal.
    const QString fits = head + QString(100000 - head.size(), u'x');
    EXPECT_TRUE(MarkdownFlattener{}.flatten(fits).has_value());
    // One character more, 100001 in total, gives no result, so the limit itself is still accepted.
    EXPECT_FALSE(MarkdownFlattener{}.flatten(fits + u'x').has_value());
}

// The link pattern is written so that it cannot go quadratic; it must still find exactly the links
// of the plain pattern. Compare both on random texts made of the characters that matter.
TEST(MarkdownFlattenerTest, LinkPatternFindsWhatThePlainPatternFinds)
{
    const IcuRegex plain(uR"(\[([^\]\n]+)\]\((https?://[^)\s]+)\))"_s);
    const QStringList pieces{u"["_s, u"]"_s, u"("_s, u")"_s, u"http://"_s, u"https://"_s, u"ftp://"_s,
                             u"a"_s, u" "_s, u"\n"_s, u"]("_s, u"x/"_s};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int i = 1 + int(random() % 14); i > 0; --i)
            text += pieces[random() % pieces.size()];
        const QString expected = plain.replaceAll(text, [&](const IcuRegex::Match &m) {
            const QStringView label = m.captured(text, 1);
            const QStringView address = m.captured(text, 2);
            return label == address ? label.toString() : label.toString() + u" ("_s + address.toString() + u')';
        });
        // The pieces hold no bold, italic or code marks, so only links change.
        ASSERT_EQ(MarkdownFlattener::inlineMarks(text), expected) << text.toStdString();
    }
}

// Inputs that make backtracking patterns run away finish at once, and the links after them are
// still written out (a pattern that hit its time limit would have stopped finding them).
TEST(MarkdownFlattenerTest, AdversarialInputStillFindsLaterLinks)
{
    for (const QString &prefix : {QString(100000 - 200, u'['), u"[a](https://x"_s.repeated(7000),
                                  u"**a"_s.repeated(30000), u"[a](http://x y"_s.repeated(6000)}) {
        // Cut to 90000, the prefix leaves the whole text at 90036 characters at most, so the size
        // limit plays no part here.
        const QString text = u"# Links\n"_s + prefix.left(90000) + u"\n[Docs](https://example.com)"_s;
        const auto result = MarkdownFlattener{}.flatten(text);
        ASSERT_TRUE(result.has_value());
        // Looks at the end of the text, because what becomes of the prefix does not matter here.
        EXPECT_TRUE(result->text.endsWith(u"\nDocs (https://example.com)"_s)) << prefix.left(20).toStdString();
    }
}

TEST(MarkdownFlattenerTest, AppTables)
{
    EXPECT_TRUE(MarkdownFlattener::browsers().contains(u"org.mozilla.firefox"_s));
    // Fails when an entry is added or removed, so this number has to change together with the
    // table.
    EXPECT_EQ(MarkdownFlattener::codeStarts().size(), 24);
}

} // namespace
