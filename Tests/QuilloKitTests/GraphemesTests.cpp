/*
 * Checks the splitting of text into the characters a reader sees, where one character can span
 * several UTF-16 units. Fixed texts cover known kinds of joining, and random texts compare each
 * boundary with ICU's break iterator, which serves as the reference. The last test covers the
 * comparisons built on those boundaries.
 */
#include "Graphemes.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <unicode/brkiter.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct CountCase
{
    const char *name;
    QString text;
    // Counted in visible characters, not in code units: the two flags take eight units and count
    // as 2.
    qsizetype characters;
};

class GraphemeCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(GraphemeCount, CountsUserPerceivedCharacters)
{
    // count() and split() are both held to the same number, so that one cannot drift from the
    // other.
    EXPECT_EQ(Graphemes::count(GetParam().text), GetParam().characters);
    EXPECT_EQ(qsizetype(Graphemes::split(GetParam().text).size()), GetParam().characters);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GraphemeCount,
    ::testing::Values(CountCase{"empty", u""_s, 0}, CountCase{"ascii", u"abc"_s, 3},
                      CountCase{"crlf_is_one", u"a\r\nb"_s, 3}, CountCase{"combining_accent", u"e\u0301te\u0301"_s, 3},
                      CountCase{"box_drawing", u"╭─╮│"_s, 4}, CountCase{"flags", u"🇩🇪🇫🇷"_s, 2},
                      CountCase{"zwj_family", u"👩‍💻!"_s, 2}, CountCase{"hangul_jamo", u"\u1100\u1161\u11A8"_s, 1},
                      CountCase{"prepend_mark", u"a\u0600b"_s, 2}, CountCase{"space_then_mark", u"  \u0301x"_s, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// The table of code units that never join a neighbour must agree with ICU everywhere: compare
// every boundary of random texts mixing joining and non-joining characters.
TEST(GraphemesTest, BoundariesAgreeWithTheBreakIterator)
{
    // Joining characters are mixed with ones that stand alone, and some lie above U+FFFF, so
    // surrogate pairs occur too.
    const std::vector<char32_t> alphabet{u'a',    u' ',    u'\r',   u'\n',   u'\t',   0x00A0, 0x0301,  0x200D,
                                         0x200C,  0x0600,  0x0903,  0x1100,  0x1161,  0x11A8, 0xAC00,  0x1F1E9,
                                         0x1F1EA, 0x1F469, 0x1F4BB, 0xFE0F,  0x2502,  0x23FA, 0x4E2D,  0x00A9};
    UErrorCode status = U_ZERO_ERROR;
    // The caller owns the iterator that ICU creates, hence the unique_ptr. The status must be
    // checked before it is used.
    std::unique_ptr<icu::BreakIterator> icu(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = 1 + int(random() % 12);
        for (int i = 0; i < length; ++i) {
            const char32_t c = alphabet[random() % alphabet.size()];
            text += QString::fromUcs4(&c, 1);
        }
        // This constructor borrows the buffer instead of copying it, so text must stay alive and
        // unchanged while the iterator works on it.
        icu::UnicodeString unicode(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        icu->setText(unicode);
        std::vector<qsizetype> expected;
        // The first next() already moves past 0, so the list holds the end of each character and
        // closes with the text's length.
        for (int32_t b = icu->next(); b != icu::BreakIterator::DONE; b = icu->next())
            expected.push_back(b);

        const Graphemes characters(text);
        std::vector<qsizetype> forward;
        for (qsizetype pos = 0; pos < text.size();) {
            pos = characters.next(pos);
            forward.push_back(pos);
        }
        ASSERT_EQ(forward, expected) << text.toStdString();
        std::vector<qsizetype> backward;
        // Walks from the end and inserts at the front, which gives the same ascending list, again
        // without 0.
        for (qsizetype pos = text.size(); pos > 0; pos = characters.previous(pos))
            backward.insert(backward.begin(), pos);
        ASSERT_EQ(backward, expected) << text.toStdString();
        // Tries each inner code unit, including the middle of a surrogate pair, where there must
        // be no boundary.
        for (qsizetype pos = 1; pos < text.size(); ++pos) {
            const bool boundary = std::find(expected.begin(), expected.end(), pos) != expected.end();
            ASSERT_EQ(characters.isBoundary(pos), boundary) << text.toStdString() << " at " << pos;
        }
    }
}

TEST(GraphemesTest, ComparisonsTakeWholeCharacters)
{
    // The accent belongs to the "e", so the first character is not a plain "e", although the first
    // code unit is.
    EXPECT_FALSE(Graphemes::startsWith(u"e\u0301cole"_s, u"e"));
    EXPECT_TRUE(Graphemes::startsWith(u"e\u0301cole"_s, u"e\u0301"));
    EXPECT_FALSE(Graphemes::endsWith(u"{\u0301"_s, u"{"));
    EXPECT_FALSE(Graphemes::contains(u"a =\u0301 b"_s, u" = "));
    EXPECT_TRUE(Graphemes::contains(u"a = b"_s, u" = "));
    EXPECT_EQ(Graphemes::last(u"ok 🇩🇪"_s), u"🇩🇪"_s);
    // Skipping two characters passes "e" with its accent, two units, and "x", one unit: 3.
    EXPECT_EQ(Graphemes::offset(u"e\u0301xy"_s, 2), 3);
}

} // namespace
