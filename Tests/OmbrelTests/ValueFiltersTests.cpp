#include "ScannerTestSupport.h"

#include "IcuRegex.h"

#include <random>

namespace {

using S = SecretScanner;

TEST(ValueFilters, PlaceholdersAreNotSecrets)
{
    for (const QString &value : { u"changeme"_s, u"CHANGEME"_s, u"Null"_s, u"TRUE"_s, u"todo"_s, u"<password>"_s,
             u"{{ .Values.db.password }}"_s, u"{{password}}"_s, u"$DB_PASSWORD"_s, u"${VAR}"_s, u"%s"_s, u"aaa"_s,
             u"********"_s, u"\u2022\u2022\u2022\u2022\u2022\u2022"_s, u"xxxxxxxx"_s, u"process.env.API_KEY"_s,
             u"os.environ['TOKEN']"_s, u"secrets.GITHUB_TOKEN"_s, u"an-example-key"_s, u"abcxxxxdef"_s, u"wait\u2026"_s,
             u"Zq2Lm${x}"_s, u"[REDACTED]"_s, u"  \t "_s, u"value masked by ombrel"_s, u"YOUR_API_KEY"_s,
             u"<your-token>"_s, u"get(env.TOKEN)"_s,
             u"\u2022\u2022\u2022\u2022 private key masked by Veilo \u2022\u2022\u2022\u2022"_s }) {
        EXPECT_TRUE(S::isPlaceholder(value)) << value.toStdString();
    }
    for (const QString &value : { u"aa"_s, u"Zq2Lm7Vx4"_s, u"hunter2"_s, u"passwordX9"_s, u"p@ss w0rd"_s }) {
        EXPECT_FALSE(S::isPlaceholder(value)) << value.toStdString();
    }
}

TEST(ValueFilters, AlreadyMaskedNotesAreCaseSensitive)
{
    EXPECT_TRUE(S::alreadyMasked(u"x masked by Veilo y"_s));
    EXPECT_TRUE(S::alreadyMasked(u"masked by Ombrel"_s));
    EXPECT_FALSE(S::alreadyMasked(u"masked by veilo"_s));
}

TEST(ValueFilters, ConfigPrefixes)
{
    for (const QString &prefix :
        { u""_s, u"export"_s, u"ENV"_s, u"ARG"_s, u"declare -x"_s, u"curl https://h/?"_s, u"a=1&"_s, u"X="_s, u"{\""_s,
            u"Write-Host $env:"_s, u"level=info msg=\"a b\""_s, u"a=1 b=\"c d=e\" f=g"_s })
        EXPECT_TRUE(S::isConfigPrefix(prefix, u"="_s)) << prefix.toStdString();
    for (const QString &prefix : { u"-"_s, u"- -"_s, u"--"_s })
        EXPECT_TRUE(S::isConfigPrefix(prefix, u":"_s)) << prefix.toStdString();
    for (const QString &prefix : { u"the"_s, u"remember the"_s, u"if"_s, u"a=1 and"_s })
        EXPECT_FALSE(S::isConfigPrefix(prefix, u"="_s)) << prefix.toStdString();
    EXPECT_FALSE(S::isConfigPrefix(u"- x"_s, u":"_s));
}

TEST(ValueFilters, AllowedRest)
{
    for (const QString &rest : { u""_s, u"\n"_s, u"  # note"_s, u" // note"_s, u" NEXT=1"_s, u" a.b-c_d=2"_s,
             u" \\\n"_s, u"\"x"_s, u" &x"_s, u" caf\u0065\u0301=1"_s })
        EXPECT_TRUE(S::isAllowedRest(rest)) << rest.toStdString();
    for (const QString &rest : { u" and more"_s, u", x"_s, u"; y"_s, u" NEXT"_s, u" 1=2"_s })
        EXPECT_FALSE(S::isAllowedRest(rest)) << rest.toStdString();
}

TEST(ValueFilters, PathsAndKeysThatBeginWithASlash)
{
    for (const QString &value : { u"/usr/local/bin"_s, u"~/.ssh/id_rsa"_s, u"./keys/app"_s, u"../secret"_s,
             u"/run/secrets/db_password"_s, u"/etc/ssl/private/server.key"_s, u"/short/Zq2Lm"_s,
             u"/usr/include/x86_64-linux-gnu/qt6/QtQuickShapes/QtQuickShapesDepends"_s,
             u"/Users/JohnDoe/MyProjects"_s, u"/Volumes/BackupDisk/PhotoLib2024"_s,
             u"/var/lib/docker/overlay2/3f2a9c8e7d3f2a9c8e7d3f2a9c8e7d3f2a9c8e7d/diff"_s })
        EXPECT_TRUE(S::looksLikePath(value)) << value.toStdString();
    // Base64 key material: one run, or runs between slashes that read as generated.
    for (const QString &value : { u"/iqwq7Xb+K9aBcDeF2hQmZ5tLpR8sVnW4yJ0uG3k"_s,
             u"/v2Qk+W8rZ/mNj4Xc7LdPa1TyGh9BfUe5Ks3Vo6Rq"_s, u"/Zq2Lm7Vx4Nc9Kd1Pf6Rg8Tb3Hs5Jw0=="_s })
        EXPECT_FALSE(S::looksLikePath(value)) << value.toStdString();
    EXPECT_FALSE(S::looksLikePath(u"Zq2Lm7Vx4/abc"_s));
}

// Random base64 keys that begin with "/" (AWS secret keys are 40 such characters): nearly all
// read as keys, however their other slashes fall.
TEST(ValueFilters, RandomBase64KeysBeginningWithASlashAreNotPaths)
{
    std::mt19937 random(4040);
    int keys = 0, paths = 0;
    while (keys < 4000) {
        QByteArray bytes(30, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random() & 0xff);
        const QString key = QString::fromLatin1(bytes.toBase64());
        if (!key.startsWith(u'/'))
            continue;
        ++keys;
        paths += S::looksLikePath(key) ? 1 : 0;
    }
    EXPECT_LT(paths, keys / 25);
}

TEST(ValueFilters, LooksRandom)
{
    EXPECT_FALSE(S::looksRandom(u"Ab1Cd2E"_s)); // seven characters
    EXPECT_FALSE(S::looksRandom(u"abcdefgh"_s));
    EXPECT_TRUE(S::looksRandom(u"abcd1234"_s));
    EXPECT_TRUE(S::looksRandom(u"ABCDefgh"_s));
    EXPECT_FALSE(S::looksRandom(u"abcd 1234"_s));
    // Eight units but seven user-perceived characters.
    EXPECT_FALSE(S::looksRandom(u"abc1e\u0301f2"_s));
}

TEST(ValueFilters, GeneratedDottedParts)
{
    EXPECT_TRUE(S::hasGeneratedDottedPart(u"ab.Zq2Lm7Vx4Nc9Kd1Pf"_s));
    EXPECT_FALSE(S::hasGeneratedDottedPart(u"a.Zq2Lm7Vx4Nc9Kd1P"_s.left(17)));
    EXPECT_FALSE(S::hasGeneratedDottedPart(u"ab.Zq2Lm7Vx4-Nc9Kd1Pf"_s));
    EXPECT_FALSE(S::hasGeneratedDottedPart(u"abZq2Lm7Vx4Nc9Kd1Pf"_s));
    EXPECT_FALSE(S::hasGeneratedDottedPart(u"ab.abcdefghijklmnop"_s));
}

TEST(ValueFilters, UnquoteAndTrim)
{
    EXPECT_EQ(S::unquote(u"\"abc\""_s), u"abc"_s);
    EXPECT_EQ(S::unquote(u"'abc'"_s), u"abc"_s);
    EXPECT_EQ(S::unquote(u"\""_s), u"\""_s);
    EXPECT_EQ(S::unquote(u"\"abc'"_s), u"\"abc'"_s);
    EXPECT_EQ(S::unquote(u"`abc`"_s), u"`abc`"_s);
    EXPECT_EQ(S::unquote(u"\"\"x\"\""_s), u"\"x\""_s);

    const QString text = u"a \t bc \t d"_s;
    EXPECT_EQ(S::trim({ 1, 8 }, text), (S::Range { 4, 2 }));
    EXPECT_EQ(S::trim({ 1, 3 }, text), (S::Range { 4, 0 }));
    EXPECT_EQ(S::trim({ 0, 0 }, text), (S::Range { 0, 0 }));
}

TEST(ValueFilters, TablesHoldTheirAsciiCharacters)
{
    const S::CharTable word = S::table(S::wordChars);
    EXPECT_TRUE(word['_']);
    EXPECT_TRUE(word['-']);
    EXPECT_FALSE(word['.']);
    EXPECT_TRUE(S::table(S::keyChars)['.']);
    EXPECT_FALSE(S::table(u"\u00e9a"_s)[0xe9 & 0x7f]);
}

// The logfmt prefix test, as first written: correct, but exponential on a failing line.
const IcuRegex &plainLogfmt()
{
    static const IcuRegex regex(uR"(^\s*(?:[A-Za-z_][\w.\-]*=(?:"[^"]*"|\S+)\s+)+$)"_s);
    return regex;
}

bool plainLogfmtMatches(const QString &prefix, bool *timedOut)
{
    const QString spaced = prefix + u' ';
    auto matcher = plainLogfmt().matcher(spaced, 0);
    const bool found = matcher.next().has_value();
    *timedOut = matcher.timedOut();
    return found;
}

// A prefix reaches the logfmt step when nothing before it decides.
bool decidedBeforeLogfmt(const QString &prefix)
{
    return prefix.isEmpty() || prefix.endsWith(u'=') || prefix.endsWith(u'"') || prefix.endsWith(u'\'')
        || prefix.endsWith(u'?') || prefix.endsWith(u'&') || !prefix.contains(u'=');
}

TEST(LogfmtPrefix, MatchesExactlyWhatThePlainFormMatches)
{
    // Random short prefixes over the characters that matter: names, "=", quotes, spaces, tabs.
    const QString alphabet = u"ab_=\"\" \t.x="_s;
    std::mt19937 random(20240611);
    int compared = 0, accepted = 0;
    for (int i = 0; i < 60000; ++i) {
        const int length = 1 + int(random() % 16);
        QString prefix;
        for (int j = 0; j < length; ++j)
            prefix += alphabet[int(random() % alphabet.size())];
        if (decidedBeforeLogfmt(prefix))
            continue;
        bool timedOut = false;
        const bool expected = plainLogfmtMatches(prefix, &timedOut);
        ASSERT_FALSE(timedOut);
        ++compared;
        accepted += expected;
        ASSERT_EQ(S::isConfigPrefix(prefix, u"="_s), expected) << "prefix: [" << prefix.toStdString() << "]";
    }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(accepted, 500);
}

// The key-value pass reads a line once for all of its keys: at every place of a generated line,
// the answer for the text before it agrees with the plain form on that text, trimmed as the
// pass trims it.
TEST(LogfmtPrefix, OneReadingOfALineAgreesAtEveryPlace)
{
    const QString alphabet = u"ab_=\"\" \t.x=-\u00e9\u00a0\u3000\u2003\f"_s;
    std::mt19937 random(1712);
    int accepted = 0;
    for (int i = 0; i < 8000; ++i) {
        QString line;
        const int length = 1 + int(random() % 24);
        for (int j = 0; j < length; ++j)
            line += alphabet[int(random() % alphabet.size())];
        if (random() % 4 == 0)
            line += QString::fromUcs4(U"\U0001D400", 1) + u"=v "_s;
        S::LogfmtLine reading(line);
        for (qsizetype at = 0; at <= line.size(); ++at) {
            if (at < line.size() && line[at].isLowSurrogate())
                continue;
            QStringView prefix = QStringView(line).left(at);
            while (!prefix.isEmpty() && (prefix.front() == u'\t' || prefix.front().category() == QChar::Separator_Space))
                prefix = prefix.mid(1);
            while (!prefix.isEmpty() && (prefix.back() == u'\t' || prefix.back().category() == QChar::Separator_Space))
                prefix.chop(1);
            bool timedOut = false;
            const bool expected = !prefix.isEmpty() && plainLogfmtMatches(prefix.toString(), &timedOut);
            ASSERT_FALSE(timedOut);
            ASSERT_EQ(reading.itemsBefore(0, at), expected) << "line [" << line.toStdString() << "] at " << at;
            accepted += expected;
        }
    }
    EXPECT_GT(accepted, 1000);
}

TEST(LogfmtPrefix, QuotedValuesThatReadAsSeveralItems)
{
    // Both readings of a quote matter: here only the one that takes "b=" as an item of its own
    // gets through, since the first quote's closing mark is followed by a word without "=".
    for (const QString &prefix : { u"a=\"x b=\" y\" c=d"_s, u"a=\"x b=\" c=d"_s, u"k=\"a b\" j=\"c=\" d=\"e f\""_s,
             u"a=\"b=\" c=\"d"_s, u"m=\"x\" n=\"y z\""_s }) {
        bool timedOut = false;
        EXPECT_EQ(S::isConfigPrefix(prefix, u"="_s), plainLogfmtMatches(prefix, &timedOut)) << prefix.toStdString();
    }
}

TEST(LogfmtPrefix, AFailingLineOfManyQuotedItemsIsDecided)
{
    // Thirty items whose quotes each read two ways, then a word that fails: the plain form would
    // try 2^30 readings; the linear form answers at once.
    QString prefix;
    for (int i = 0; i < 30; ++i)
        prefix += u"k%1=\"v w%1=\" "_s.arg(i);
    prefix += u"oops"_s;
    EXPECT_FALSE(S::isConfigPrefix(prefix, u"="_s));
    EXPECT_TRUE(S::isConfigPrefix(prefix.chopped(4), u"="_s));
    // And in the scanner: a key after that prefix is not in a configuration place.
    EXPECT_EQ(masked(prefix + u" token=Zq2Lm7Vx4"_s), prefix + u" token=Zq2Lm7Vx4"_s);
    EXPECT_EQ(masked(prefix.chopped(4) + u"token=Zq2Lm7Vx4"_s), prefix.chopped(4) + u"token="_s + bullets);
}

} // namespace
