#include "ScannerTestSupport.h"

#include <QFile>

#include "TextLines.h"

using Kind = SecretScanner::Kind;

namespace {

const QString githubToken = QStringLiteral("ghp_") + QStringLiteral("R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu");

TEST(SecretScannerModel, KindsHaveTheirNamesAndLabelsInOrder)
{
    const auto &all = SecretScanner::allKinds();
    ASSERT_EQ(all.size(), 34u);
    EXPECT_EQ(all.front(), Kind::privateKey);
    EXPECT_EQ(all.back(), Kind::kubernetesSecret);
    EXPECT_EQ(SecretScanner::rawValue(Kind::awsSecretKey), QStringLiteral("awsSecretKey"));
    EXPECT_EQ(SecretScanner::label(Kind::awsSecretKey), QStringLiteral("AWS secret key"));
    EXPECT_EQ(SecretScanner::label(Kind::huggingFace), QStringLiteral("Hugging Face token"));
    EXPECT_EQ(SecretScanner::label(Kind::dsn), QStringLiteral("DSN"));
    EXPECT_EQ(SecretScanner::label(Kind::kubernetesSecret), QStringLiteral("Kubernetes secret"));
    for (int i = 0; i < SecretScanner::kindCount; ++i) {
        EXPECT_EQ(int(all[i]), i);
        EXPECT_FALSE(SecretScanner::label(all[i]).isEmpty());
    }
}

TEST(SecretScannerModel, EmptyTextHasNothing)
{
    const SecretScanner scanner;
    EXPECT_TRUE(scanner.scan(QString()).empty());
    const auto result = scanner.mask(QString());
    EXPECT_TRUE(result.text.isEmpty());
    EXPECT_TRUE(result.findings.empty());
    EXPECT_TRUE(result.labels().isEmpty());
}

TEST(SecretScannerModel, OnlyTextUpToTheLengthLimitIsScanned)
{
    const QString secret = QStringLiteral("token=") + githubToken;
    QString atLimit = secret + QString(SecretScanner::maximumLength - secret.size(), QLatin1Char(' '));
    ASSERT_EQ(atLimit.size(), SecretScanner::maximumLength);
    EXPECT_EQ(SecretScanner().scan(atLimit).size(), 1u);

    const QString overLimit = atLimit + QLatin1Char(' ');
    EXPECT_TRUE(SecretScanner().scan(overLimit).empty());
    EXPECT_EQ(SecretScanner().mask(overLimit).text, overLimit);
}

TEST(SecretScannerModel, MaskReplacesFromTheEndAndOrdersFindingsByLocation)
{
    // The key-value pass (last) finds the password at the start, the token pass (second) the
    // token at the end: claimed in pass order, returned by position.
    const QString text = QStringLiteral("password=Xk29vLq0aZ\nsee ") + githubToken;
    const SecretScanner scanner;
    const auto claimed = scanner.scan(text);
    ASSERT_EQ(claimed.size(), 2u);
    EXPECT_EQ(claimed[0].kind, Kind::github);
    EXPECT_EQ(claimed[1].kind, Kind::password);

    const auto result = scanner.mask(text);
    EXPECT_EQ(result.text, withBullets(QStringLiteral("password={B}\nsee ghp_{B}")));
    ASSERT_EQ(result.findings.size(), 2u);
    EXPECT_EQ(result.findings[0].kind, Kind::password);
    EXPECT_EQ(result.findings[0].range, (SecretScanner::Range { 9, 10 }));
    EXPECT_EQ(result.labels(), (QStringList { QStringLiteral("password"), QStringLiteral("GitHub token") }));
}

TEST(SecretScannerModel, TheSameLabelIsListedOnce)
{
    const QString text = githubToken + QStringLiteral("\n") + githubToken;
    const auto result = SecretScanner().mask(text);
    EXPECT_EQ(result.findings.size(), 2u);
    EXPECT_EQ(result.labels(), QStringList { QStringLiteral("GitHub token") });
}

TEST(SecretScannerModel, OffsetsCountUtf16UnitsAroundCharactersOutsideTheBmp)
{
    const QString text = QStringLiteral("😀🔑 ") + githubToken + QStringLiteral(" 🎉");
    const auto result = SecretScanner().mask(text);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].range.location, 5); // two surrogate pairs and a space
    EXPECT_EQ(result.text, withBullets(QStringLiteral("😀🔑 ghp_{B} 🎉")));
}

TEST(SecretScannerModel, AKeyBodyIsClaimedOnceAsAPrivateKeyEvenWhenItHoldsAToken)
{
    const QString text = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n") + githubToken
        + QStringLiteral("\n-----END PRIVATE KEY-----\n");
    const auto result = SecretScanner().mask(text);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].kind, Kind::privateKey);
    EXPECT_EQ(result.labels(), QStringList { QStringLiteral("private key") });
}

TEST(SecretScannerModel, AnOverlappingCandidateIsDroppedWhole)
{
    // The token pass claims the token first; the cookie value around it would overlap, so the
    // cookie finding is dropped entirely rather than trimmed.
    const QString cookie = QStringLiteral("Cookie: theme=dark; gh=") + githubToken;
    const auto cookieResult = SecretScanner().mask(cookie);
    ASSERT_EQ(cookieResult.findings.size(), 1u);
    EXPECT_EQ(cookieResult.findings[0].kind, Kind::github);
    EXPECT_EQ(cookieResult.text, withBullets(QStringLiteral("Cookie: theme=dark; gh=ghp_{B}")));

    // Separate findings of one line are all applied.
    const QString text = QStringLiteral("Server=db;AccountKey=Zm9vYmFyYmF6cXV4;Password=Hunter2xyz;");
    const auto result = SecretScanner().mask(text);
    EXPECT_EQ(result.findings.size(), 2u);
    EXPECT_EQ(result.text, withBullets(QStringLiteral("Server=db;AccountKey={B};Password={B};")));

    // An authorization header with a bearer token gives one finding, not two.
    const QString header = QStringLiteral("Authorization: Bearer abcdefghijklmnopqrstuvwxyz012345");
    const auto headerResult = SecretScanner().mask(header);
    ASSERT_EQ(headerResult.findings.size(), 1u);
    EXPECT_EQ(headerResult.text, withBullets(QStringLiteral("Authorization: Bearer {B}")));
}

TEST(SecretScannerProperties, FindingsNeverOverlapAndTheMaskedCopyHoldsNothing)
{
    QFile fixture(QStringLiteral(QUILLO_FIXTURES "/Ombrel/mixed-source.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(fixture.readAll());
    const auto result = SecretScanner().mask(source);
    EXPECT_GE(result.findings.size(), 20u);
    expectSoundMasking(source);
    // Every line of the fixture marked "[mask]" holds something to mask, and no line marked
    // "[keep]" does.
    const QStringList before = source.split(QLatin1Char('\n'));
    const QStringList after = result.text.split(QLatin1Char('\n'));
    ASSERT_EQ(before.size(), after.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i].contains(QStringLiteral("[mask]"))) {
            EXPECT_NE(before[i], after[i]) << "line " << i + 1 << " kept its secret: " << before[i].toStdString();
        }
        if (before[i].contains(QStringLiteral("[keep]"))) {
            EXPECT_EQ(before[i], after[i]) << "line " << i + 1 << " was masked: " << after[i].toStdString();
        }
    }
}

TEST(SecretScannerModel, CharactersThatFoldToAsciiLettersStillMatchInAnyCase)
{
    // "Coo<KELVIN SIGN>ie" is "cookie" to a case-insensitive expression.
    EXPECT_EQ(masked(u"Coo\u212Aie: session=Zq2Lm7Vx4Nc9"_s), withBullets(u"Coo\u212Aie: {B}"_s));
}

TEST(SecretScannerProperties, TheFastSearchesFindWhatTheExpressionsFindAlone)
{
    // A character that folds to ASCII letters anywhere in the text turns the lower-case searches
    // off and lets every expression look for itself: the findings must not change.
    QFile fixture(QStringLiteral(QUILLO_FIXTURES "/Ombrel/mixed-source.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(fixture.readAll());
    const auto fast = SecretScanner().scan(source + u"\n"_s);
    for (const QString &folding : { u"\u212A"_s, u"\u017F"_s, u"\u00df"_s }) {
        const auto slow = SecretScanner().scan(source + folding);
        ASSERT_EQ(slow.size(), fast.size()) << folding.toStdString();
        for (std::size_t i = 0; i < fast.size(); ++i)
            EXPECT_EQ(slow[i], fast[i]);
    }
}

// The case: a ligature and a Kelvin sign (which fold to ASCII letters) ahead of a long
// run of key characters once sent the whole text to the any-case expressions, whose search
// stopped at its step limit before the password line after them.
TEST(SecretScannerModel, AFoldingCharacterElsewhereLeavesTheRestToTheQuickSearches)
{
    QString text = u"con\uFB01g \u212A\n"_s;
    while (text.size() < 400000)
        text += u"passkeytokensecret_"_s;
    text += u"\nDB_PASSWORD=Zq2Lm7Vx4Nc9\n"_s;
    const auto result = SecretScanner().mask(text);
    EXPECT_TRUE(result.complete);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_TRUE(result.text.endsWith(withBullets(u"\nDB_PASSWORD={B}\n"_s)));
}

// A text that is too much for one of the expressions: the scan says it could not finish,
// whatever it found.
TEST(SecretScannerModel, AScanCutShortSaysSo)
{
    const SecretScanner scanner(unfinishableStepLimit);
    const auto result = scanner.mask(unfinishableText());
    EXPECT_FALSE(result.complete);
    bool complete = true;
    scanner.scan(unfinishableText(), &complete);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(scanner.mask(u"DB_PASSWORD=Zq2Lm7Vx4Nc9"_s).complete);
}

// A JSON name/value pair whose value runs to hundreds of thousands of characters (an embedded
// certificate bundle, a minified blob) is read to its end and masked.
TEST(SecretScannerModel, AVeryLongJsonValueIsMasked)
{
    QString value;
    for (int i = 0; value.size() < 300000; ++i)
        value += QString::number(i * 2654435761u, 36) + (i % 7 ? u""_s : u"\\\""_s);
    const QString text = u"{\"name\":\"DB_PASSWORD\",\"value\":\""_s + value + u"\"}\n"_s;
    const auto result = SecretScanner().mask(text);
    EXPECT_TRUE(result.complete);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].range.length, value.size());
    EXPECT_EQ(result.text, withBullets(u"{\"name\":\"DB_PASSWORD\",\"value\":\"{B}\"}\n"_s));
}

TEST(TextLinesTest, LinesEndAtEveryKindOfBreak)
{
    const QString text = u"a\r\nb\rc\u2028d\n\ne"_s;
    const TextLines lines(text);
    ASSERT_EQ(lines.lines().size(), 6u);
    EXPECT_EQ(lines.lineRange(0), std::make_pair(qsizetype(0), qsizetype(3))); // "a" and CR LF
    EXPECT_EQ(lines.lineRange(2), std::make_pair(qsizetype(0), qsizetype(3)));
    EXPECT_EQ(lines.lineRange(3), std::make_pair(qsizetype(3), qsizetype(5))); // "b" and CR
    EXPECT_EQ(lines.lineRange(7), std::make_pair(qsizetype(7), qsizetype(9))); // "d" and LF
    EXPECT_EQ(lines.lineRange(9), std::make_pair(qsizetype(9), qsizetype(10))); // the empty line
    EXPECT_EQ(lines.lineRange(10), std::make_pair(qsizetype(10), qsizetype(11)));
    EXPECT_EQ(lines.lineRange(11), std::make_pair(qsizetype(10), qsizetype(11))); // the end, no break
    EXPECT_EQ(lines.lineRange(1, 4), std::make_pair(qsizetype(0), qsizetype(5)));
    EXPECT_EQ(TextLines(u"x\n"_s).lineRange(2), std::make_pair(qsizetype(2), qsizetype(2)));
    EXPECT_EQ(TextLines(u"x\n"_s).lines().size(), 1u);
}

} // namespace
