/*
 * Pins down PlainText's rules for trimming, blank text, single characters and counted words,
 * mostly with input where a rule limited to ASCII would give another answer.
 */
#include "PlainText.h"
#include "PristoTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

TEST(PlainTextTest, TrimsTabsAndSpaceSeparatorsButNotLineBreaks)
{
    EXPECT_EQ(PlainText::trimmed(u"\t\u00A0\u3000 word \u2009\t"_s), u"word"_s);
    EXPECT_EQ(PlainText::trimmed(u"\nword\r"_s), u"\nword\r"_s);
    // This variant strips line breaks too, among them U+2028 and U+0085, which a check for \r and
    // \n alone would leave.
    EXPECT_EQ(PlainText::trimmedWithNewlines(u" \r\n\u2028word\u0085\n"_s), u"word"_s);
    EXPECT_TRUE(PlainText::isBlank(u" \t\u00A0"_s));
    EXPECT_FALSE(PlainText::isBlank(u" \u200B"_s)); // a zero width space is no space separator
    EXPECT_EQ(PlainText::leadingSpaces(u"   x"_s), 3);
    EXPECT_EQ(PlainText::leadingSpaces(u"  \u0301x"_s), 1); // the second space carries the accent
}

TEST(PlainTextTest, UnicodePropertiesOfOneCharacter)
{
    EXPECT_TRUE(PlainText::isLetter(u"\u00E9"_s));
    EXPECT_TRUE(PlainText::isLetter(u"\u65E5"_s));
    EXPECT_FALSE(PlainText::isLetter(u"-"_s));
    EXPECT_TRUE(PlainText::isNumeric(u"\u0662"_s)); // Arabic-Indic two
    EXPECT_TRUE(PlainText::isNumeric(u"\u00BD"_s));
    // The same character is numeric above and yet no ASCII digit, so the two checks cannot stand
    // in for one another.
    EXPECT_FALSE(PlainText::isAsciiDigit(u"\u0662"_s));
    EXPECT_TRUE(PlainText::isAsciiDigit(u"7"_s));
    EXPECT_TRUE(PlainText::isUppercase(u"\u00C4"_s));
    EXPECT_FALSE(PlainText::isUppercase(u"b"_s));
}

TEST(PlainTextTest, CountPhrases)
{
    EXPECT_EQ(PlainText::countPhrase(1, u"ellipsis", u"ellipses"), u"1 ellipsis"_s);
    EXPECT_EQ(PlainText::countPhrase(2, u"ellipsis", u"ellipses"), u"2 ellipses"_s);
    // Zero takes the plural like 2 does; the singular belongs to 1.
    EXPECT_EQ(PlainText::countPhrase(0, u"dash", u"dashes"), u"0 dashes"_s);
}

} // namespace
