// The key-value pass reads its name/value syntax by hand; these tests hold that reading to the
// expressions it stands in for, on many generated lines made of the pieces that matter to them.
#include "ScannerTestSupport.h"

#include "TextLines.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

const QStringList pieces = {
    u"pass"_s,
    u"password"_s,
    u"pwd"_s,
    u"secret"_s,
    u"key"_s,
    u"token"_s,
    u"api"_s,
    u"session"_s,
    u"id"_s,
    u"credential"_s,
    u"s"_s,
    u"dsn"_s,
    u"client"_s,
    u"data"_s,
    u"base"_s,
    u"app"_s,
    u"bypass"_s,
    u"x"_s,
    u"9"_s,
    u"_"_s,
    u"-"_s,
    u"."_s,
    u"\""_s,
    u"'"_s,
    u"`"_s,
    u" "_s,
    u"\t"_s,
    u":"_s,
    u"="_s,
    u">"_s,
    u":="_s,
    u"=>"_s,
    u"\\"_s,
    u"\n"_s,
    u"\r"_s,
    u"\r\n"_s,
    u"\v"_s,
    u"\f"_s,
    u","_s,
    u";"_s,
    u"&"_s,
    u")"_s,
    u"}"_s,
    u"]"_s,
    u"\x01"_s,
    u"\x1c"_s,
    u"\x1f"_s,
    u"\x7f"_s,
    u"\u00e9"_s,
    u"\u00a0"_s,
    u"\u0085"_s,
    u"\u2028"_s,
    u"\u3000"_s,
    u"\U0001F511"_s,
    u"Zq2Lm7"_s,
};

QString generatedLine(QRandomGenerator &random)
{
    QString out;
    const int count = 1 + int(random.bounded(14));
    for (int i = 0; i < count; ++i)
        out += pieces[int(random.bounded(pieces.size()))];
    return out;
}

void expectSameMatch(
    const IcuRegex::Match &expected, const IcuRegex::Match &actual, const QString &text, qsizetype from)
{
    const auto where = [&] { return "text \"" + text.toStdString() + "\" from " + std::to_string(from); };
    EXPECT_EQ(actual.start, expected.start) << where();
    EXPECT_EQ(actual.end, expected.end) << where();
    EXPECT_EQ(actual.groups, expected.groups) << where();
}

// Every start on the line, read alone and read in order with the value run of the reads before
// it (as the pass reads the keys of a line), against the expression.
TEST(KeyValueReading, FindsWhatTheExpressionFindsOnGeneratedLines)
{
    const IcuRegex &expression = SecretScanner::keyValueExpression();
    QRandomGenerator random(20261217);
    int matches = 0, nonAscii = 0;
    for (int n = 0; n < 20000; ++n) {
        const QString text = generatedLine(random);
        const TextLines lines(text);
        IcuRegex::Matcher matcher = expression.matcher(text);
        for (const bool lineBound : { true, false }) {
            SecretScanner::ValueRun run;
            for (qsizetype from = 0; from < text.size(); ++from) {
                const qsizetype to = lineBound ? lines.lineRange(from).second : text.size();
                const std::optional<IcuRegex::Match> expected = matcher.lookingAt(from, to);
                ASSERT_FALSE(matcher.timedOut());
                for (SecretScanner::ValueRun *cache : { static_cast<SecretScanner::ValueRun *>(nullptr), &run }) {
                    IcuRegex::Match read;
                    const bool found = SecretScanner::readKeyValue(text, from, to, read, cache);
                    ASSERT_EQ(found, expected.has_value())
                        << "text \"" << text.toStdString() << "\" from " << from << " to " << to;
                    if (expected)
                        expectSameMatch(*expected, read, text, from);
                }
                if (expected) {
                    ++matches;
                    const QStringView value = expected->captured(text, 4);
                    nonAscii += std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 128; });
                }
            }
        }
    }
    // The generator must reach the interesting cases, not only lines that never match.
    EXPECT_GT(matches, 4000);
    EXPECT_GT(nonAscii, 200);
}

TEST(KeyValueReading, CodeShapeAgreesWithTheExpression)
{
    const QStringList valuePieces = { u"a"_s, u"Zq2"_s, u"_"_s, u"."_s, u".."_s, u"-"_s, u">"_s, u"->"_s, u":"_s,
        u"::"_s, u"("_s, u"["_s, u"<"_s, u"{"_s, u"@"_s, u"&"_s, u"*"_s, u"!"_s, u"?"_s, u"7"_s, u"\u00e9"_s,
        u"\u0301"_s, u"\u200c"_s, u"\u00a0"_s, u"\n"_s, u"\r"_s, u"\u2028"_s, u"\U0001D400"_s, u"\U0001F511"_s };
    QRandomGenerator random(2026);
    int shapes = 0;
    for (int n = 0; n < 60000; ++n) {
        QString value;
        const int count = 1 + int(random.bounded(6));
        for (int i = 0; i < count; ++i)
            value += valuePieces[int(random.bounded(valuePieces.size()))];
        if (random.bounded(8) == 0)
            value.chop(1); // now and then a lone surrogate
        const bool expected = SecretScanner::hasCodeShapeByExpression(value);
        ASSERT_EQ(SecretScanner::hasCodeShape(value), expected) << "value \"" << value.toStdString() << "\"";
        shapes += expected ? 1 : 0;
    }
    EXPECT_GT(shapes, 10000);
    EXPECT_LT(shapes, 50000);
}

// In a text whose letters fold only to themselves, the checks of an unquoted value read the
// value as a tail of its run; a Kelvin sign on a line of its own turns that off and leaves the
// plain checks. Both must find the same on lines of keys whose values run into each other.
TEST(KeyValueReading, TailChecksAgreeWithThePlainChecks)
{
    const QStringList valuePieces = { u"password="_s, u"--token="_s, u"secret_key: "_s, u"# "_s, u"export "_s,
        u"Zq2Lm7"_s, u"abcdefgh"_s, u"ABCDEFGH"_s, u"12345678"_s, u"xxxx"_s, u"$"_s, u"<"_s, u">"_s, u"{"_s, u"?"_s,
        u"!"_s, u"("_s, u"->"_s, u"::"_s, u"."_s, u"/"_s, u"env"_s, u"Example"_s, u"..."_s, u"\u00e9"_s, u"\u00c9"_s,
        u"\u2022"_s, u"|"_s, u"="_s, u":"_s, u" "_s, u"\n"_s, u"@"_s, u"%"_s, u"aaa"_s, u"***"_s };
    QRandomGenerator random(909);
    int found = 0;
    for (int n = 0; n < 10000; ++n) {
        QString text;
        const int count = 2 + int(random.bounded(14));
        for (int i = 0; i < count; ++i)
            text += valuePieces[int(random.bounded(valuePieces.size()))];
        const auto tails = SecretScanner().scan(text + u"\n"_s);
        const auto plain = SecretScanner().scan(text + u"\n\u212A"_s);
        ASSERT_EQ(tails, plain) << "text \"" << text.toStdString() << "\"";
        found += int(tails.size());
    }
    EXPECT_GT(found, 800);
}

// The hand readings use the expressions' own `\s` and `\w`.
TEST(KeyValueReading, CharacterClassesAreTheExpressions)
{
    const IcuRegex space(u"\\s"_s);
    const IcuRegex word(u"\\w"_s);
    for (char32_t c = 0; c < 0x110000; c += (c < 0x10000 ? 1 : 97)) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        ASSERT_EQ(SecretScanner::isRegexSpace(c), space.matchesWhole(one)) << std::hex << unsigned(c);
        ASSERT_EQ(SecretScanner::isRegexWord(c), word.matchesWhole(one)) << std::hex << unsigned(c);
    }
}

TEST(KeyValueReading, KeyLookAheadAgreesWithTheAnchorExpressions)
{
    const auto anchors = SecretScanner::keyAnchorExpressions();
    ASSERT_FALSE(anchors.empty());
    QRandomGenerator random(61217);
    int follows = 0;
    for (int n = 0; n < 6000; ++n) {
        const QString text = generatedLine(random);
        for (const auto &[word, expression] : anchors) {
            IcuRegex::Matcher matcher = expression->matcher(text);
            for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
                const bool expected = matcher.lookingAt(at, text.size()).has_value();
                ASSERT_EQ(SecretScanner::keyFollows(text, at + word.size()), expected)
                    << "text \"" << text.toStdString() << "\" word " << word.toStdString() << " at " << at;
                follows += expected ? 1 : 0;
            }
        }
    }
    EXPECT_GT(follows, 500);
}

// Values built from the words and marks of the placeholder expressions, in mixed case, with
// ordinary characters around them.
TEST(KeyValueReading, PlaceholderQuickTestAgreesWithTheExpressions)
{
    const QStringList valuePieces = { u"Example"_s, u"PLACEHOLDER"_s, u"change"_s, u"me"_s, u"redact"_s, u"ed"_s,
        u"masked by ombrel"_s, u"xx"_s, u"X"_s, u"**"_s, u"."_s, u"-"_s, u"_"_s, u"#"_s, u" "_s, u"\t"_s, u"$"_s,
        u"{"_s, u"}"_s, u"("_s, u"<"_s, u">"_s, u"%"_s, u"your"_s, u"insert"_s, u"replace"_s, u"env"_s, u"secrets"_s,
        u"os"_s, u"getenv"_s, u"process"_s, u"None"_s, u"true"_s, u"No"_s, u"pwd"_s, u"api_key"_s, u"[redacted]"_s,
        u"aaa"_s, u"a"_s, u"Zq2"_s, u"7"_s, u"\n"_s, u"\r"_s, u"\v"_s, u"\u2022"_s, u"\u2026"_s, u"\u00a0"_s,
        u"\u212a"_s, u"\u0085"_s };
    QRandomGenerator random(1217);
    int placeholders = 0;
    for (int n = 0; n < 60000; ++n) {
        QString value;
        const int count = 1 + int(random.bounded(5));
        for (int i = 0; i < count; ++i)
            value += valuePieces[int(random.bounded(valuePieces.size()))];
        const bool expected = SecretScanner::isPlaceholderByExpressions(value);
        ASSERT_EQ(SecretScanner::isPlaceholder(value), expected) << "value \"" << value.toStdString() << "\"";
        placeholders += expected ? 1 : 0;
    }
    EXPECT_GT(placeholders, 5000);
    EXPECT_LT(placeholders, 55000);
}

} // namespace
