/*
 * Checks the wrapper around ICU regular expressions: the offsets it reports, flags, matching
 * within a range, reuse of a matcher and patterns that fail. An IcuRegex holds the pattern, while
 * the matcher made from it keeps the position in one text.
 */
#include "IcuRegex.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(IcuRegexTest, OffsetsAreUtf16UnitsOfTheText)
{
    const IcuRegex re(QStringLiteral("k(ey)?=(\\w+)"));
    ASSERT_TRUE(re.isValid());
    const QString text = QStringLiteral("😀 k=abc key=def");
    const auto matches = re.allMatches(text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].start, 3); // the emoji is two code units, then a space
    // The group "(ey)?" took no part in matching "k=abc", which is reported apart from a group
    // that matched an empty string.
    EXPECT_FALSE(matches[0].hasGroup(1));
    EXPECT_EQ(matches[0].captured(text, 2), QStringLiteral("abc"));
    EXPECT_EQ(matches[1].captured(text), QStringLiteral("key=def"));
    // "k=abc" covers 3 to 7 and a space follows, so "key" starts at 9 and its group "ey" at 10.
    EXPECT_EQ(matches[1].groupStart(1), 10);
}

TEST(IcuRegexTest, IcuSyntaxAndFlags)
{
    EXPECT_TRUE(IcuRegex(QStringLiteral("(?<=\\$)\\d+(?!px)")).contains(QStringLiteral("cost $42")));
    EXPECT_TRUE(IcuRegex(QStringLiteral("^b$"), IcuRegex::Multiline).contains(QStringLiteral("a\nb\nc")));
    EXPECT_TRUE(IcuRegex(QStringLiteral("TOKEN"), IcuRegex::CaseInsensitive).matchesWhole(QStringLiteral("token")));
    // "tok" occurs at the start of "token", but a whole match must also reach its end.
    EXPECT_FALSE(IcuRegex(QStringLiteral("tok")).matchesWhole(QStringLiteral("token")));
    EXPECT_EQ(IcuRegex(QStringLiteral("o")).replaceAll(QStringLiteral("foo"), [](const auto &) { return QStringLiteral("0"); }),
              QStringLiteral("f00"));
}

TEST(IcuRegexTest, AnAnchoredMatchInARangeSeesTheTextAroundIt)
{
    const IcuRegex re(QStringLiteral("(?<=\\$)(\\w+)=(\\w+)(?=;)"));
    // "$" is at 2, "key" starts at 3, "value" ends before 12 and ";" is at 12. The end of a range
    // is exclusive.
    const QString text = QStringLiteral("x $key=value; y");
    auto m = re.matcher(text);
    EXPECT_FALSE(m.lookingAt(2, 13)); // starts at "$", not at a match
    const auto match = m.lookingAt(3, 12);
    ASSERT_TRUE(match); // the look-behind sees "$" and the look-ahead ";" outside the range
    EXPECT_EQ(match->captured(text, 2), QStringLiteral("value"));
    EXPECT_FALSE(m.lookingAt(3, 11)); // the match must end inside the range

    const IcuRegex line(QStringLiteral("(?m)^b"));
    auto lm = line.matcher(QStringLiteral("ab\nb"));
    // The "b" at 1 follows "a", while the "b" at 3 follows the line break.
    EXPECT_FALSE(lm.lookingAt(1, 4)); // "^" is a line start of the text, not the range's start
    EXPECT_TRUE(lm.lookingAt(3, 4));
}

TEST(IcuRegexTest, AMatcherStartsOverOnAnotherText)
{
    const IcuRegex re(QStringLiteral("b+"));
    const QString first = QStringLiteral("abba");
    const QString second = QStringLiteral("bab");
    auto m = re.matcher(first);
    ASSERT_TRUE(m.next());
    // Without starting over, the search would go on behind the match in "abba" and miss the "b" at
    // 0.
    m.reset(second);
    const auto match = m.next();
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start, 0);
    EXPECT_EQ(m.next()->start, 2);
}

TEST(IcuRegexTest, AnInvalidPatternSaysWhyAndMatchesNothing)
{
    const IcuRegex re(QStringLiteral("(unclosed"));
    EXPECT_FALSE(re.isValid());
    EXPECT_FALSE(re.errorString().isEmpty());
    EXPECT_FALSE(re.contains(QStringLiteral("(unclosed")));
}

TEST(IcuRegexTest, ARunawayPatternStopsAtTheLimit)
{
    // The nested repeats can divide the 40 letters in a vast number of ways, and all of them fail
    // at the "!". next() is false for a plain miss too, so timedOut() is what tells the two apart.
    const IcuRegex re(QStringLiteral("^(a+)+$"));
    const QString text = QString(40, QLatin1Char('a')) + QLatin1Char('!');
    auto m = re.matcher(text, 1);
    EXPECT_FALSE(m.next());
    EXPECT_TRUE(m.timedOut());
}

} // namespace
