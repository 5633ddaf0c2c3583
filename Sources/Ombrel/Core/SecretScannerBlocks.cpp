// Passes 1, 3, 4 and 5: private keys, passwords in URLs, connection strings and headers.
#include "SecretScanner.h"

#include "NGrams.h"
#include "TextLines.h"
#include "TrimmedBy.h"

#include <unicode/uchar.h>

namespace {

using Kind = SecretScanner::Kind;

struct BlockPatterns {
    // Encapsulation boundaries (RFC 7468) and OpenPGP armor lines (RFC 4880) of private keys:
    // group 1 the begin line, 4 the body, 5 the end line.
    const IcuRegex &privateKeyBlock = SecretScanner::compiled(
        R"re((-----BEGIN ((?:[A-Z0-9]+ )*)PRIVATE KEY( BLOCK)?-----)([\s\S]*?)(-----END ((?:[A-Z0-9]+ )*)PRIVATE KEY( BLOCK)?-----))re");
    const IcuRegex &privateKeyEnd
        = SecretScanner::compiled(R"re(-----END (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----)re");
    // A begin line whose end line is missing: group 1 the key lines after it.
    const IcuRegex &privateKeyOpen = SecretScanner::compiled(
        R"re(-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----((?:(?:\r\n|\n|\\n)[ \t]*[A-Za-z0-9+/=]{16,}(?=\r\n|\n|\\n|\z))+))re");
    // scheme://user:password@host. The password runs to the last "@" before the host, so a
    // password holding "@" is masked whole.
    const IcuRegex &urlCredential
        = SecretScanner::compiled(R"re(://([^\s:/@'"<>]*):([^\s/'"<>]+)@(?=[A-Za-z0-9\[]))re");
    const SecretScanner::AnyCase adoPassword = SecretScanner::compiledAnyCase(
        R"re((?:^|(?<=[;\s"']))(?:password|pwd)\s*=\s*([^;\r\n"']+)(?=[;"']|$))re", IcuRegex::Multiline);
    const IcuRegex &connectionStringKeys = SecretScanner::compiled(
        R"re((?i)(?:^|(?<=[;\s"']))(?:server|data source|host|database|initial catalog|user id|uid|user|endpoint|accountname|port)\s*=[^;]*;)re");
    const SecretScanner::AnyCase authorization = SecretScanner::compiledAnyCase(
        R"re(authorization["']?\s*:\s*["'`]?(?:(bearer|basic|token|bot|digest|negotiate|apikey|key)\s+)?([^\s'"`\\,;]+))re");
    const SecretScanner::AnyCase bearer = SecretScanner::compiledAnyCase(R"re(bearer\s+([A-Za-z0-9\-._~+/]{16,}=*))re");
};

const BlockPatterns &patterns()
{
    static const BlockPatterns p;
    return p;
}

constexpr QStringView authSchemes[] = { u"bearer", u"basic", u"token", u"digest", u"negotiate", u"apikey" };

bool isWhitespaceOrBreak(QChar c)
{
    return c.isSpace() || c.unicode() == 0x85;
}

} // namespace

QString SecretScanner::privateKeyBody(QStringView body)
{
    if (body.startsWith(u"\\n"))
        return QStringLiteral("\\n") + privateKeyNotice.toString() + QStringLiteral("\\n");
    const QString lineBreak = body.startsWith(u"\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const qsizetype lastBreak = body.lastIndexOf(u'\n');
    const QStringView lastLine = lastBreak < 0 ? body : body.mid(lastBreak + 1);
    qsizetype indent = 0;
    while (indent < lastLine.size() && (lastLine[indent] == u' ' || lastLine[indent] == u'\t'))
        ++indent;
    const QString indentation = lastLine.left(indent).toString();
    return lineBreak + indentation + privateKeyNotice.toString() + lineBreak + indentation;
}

QString SecretScanner::urlPasswordLabel(QStringView scheme)
{
    const QString s = scheme.toString().toLower();
    if (s == u"postgres" || s == u"postgresql" || s == u"postgresql+psycopg2" || s == u"postgresql+asyncpg")
        return QStringLiteral("Postgres password");
    if (s == u"mysql" || s == u"mysql+pymysql" || s == u"mariadb")
        return QStringLiteral("MySQL password");
    if (s == u"mongodb" || s == u"mongodb+srv")
        return QStringLiteral("MongoDB password");
    if (s == u"redis" || s == u"rediss")
        return QStringLiteral("Redis password");
    if (s == u"amqp" || s == u"amqps")
        return QStringLiteral("RabbitMQ password");
    return label(Kind::urlPassword);
}

void SecretScanner::privateKeys(QStringView text, Claims &claims)
{
    if (!text.contains(u"PRIVATE KEY"))
        return;
    const BlockPatterns &p = patterns();
    const QString keyLabel = label(Kind::privateKey);

    // A block ends with an end line, so nothing past the last end line can match; bounding the
    // walk there keeps a text of many unfinished blocks from being searched to its end again for
    // every begin line.
    qsizetype lastEnd = 0;
    eachFrom(p.privateKeyEnd, text, claims, { { QStringLiteral("-----END ") } },
        [&](const IcuRegex::Match &m) { lastEnd = m.end; });
    eachFrom(p.privateKeyBlock, text.left(lastEnd), claims, { { QStringLiteral("-----BEGIN ") } },
        [&](const IcuRegex::Match &m) {
            if (!m.hasGroup(4))
                return;
            const QStringView body = m.captured(text, 4);
            if (alreadyMasked(body))
                return;
            if (characterCount(trimmedBy(body, isWhitespaceOrBreak), 9) < 9)
                return;
            claims.claim({ m.groupStart(4), body.size() }, Kind::privateKey, privateKeyBody(body), keyLabel);
        });

    eachFrom(p.privateKeyOpen, text, claims, { { QStringLiteral("-----BEGIN ") } }, [&](const IcuRegex::Match &m) {
        if (!m.hasGroup(1))
            return;
        const QStringView lines = m.captured(text, 1);
        if (alreadyMasked(lines))
            return;
        QString replacement = privateKeyBody(lines);
        replacement.truncate(replacement.indexOf(privateKeyNotice) + privateKeyNotice.size());
        claims.claim({ m.groupStart(1), lines.size() }, Kind::privateKey, replacement, keyLabel);
    });
}

void SecretScanner::urlCredentials(QStringView text, Claims &claims)
{
    if (!claims.grams().mayContain(QByteArrayLiteral("://")))
        return;
    eachFrom(patterns().urlCredential, text, claims, { { QStringLiteral("://") } }, [&](const IcuRegex::Match &m) {
        if (!m.hasGroup(2))
            return;
        // The scheme: letters, digits, "+", "-" and "." before "://", at most 24 units.
        qsizetype start = m.start;
        while (start > 0 && m.start - start < 24) {
            const QChar c = text[start - 1];
            if (c.isSurrogate())
                break;
            const bool asciiDigit = c >= u'0' && c <= u'9';
            if (!(asciiDigit || u_isUAlphabetic(c.unicode()) || c == u'+' || c == u'-' || c == u'.'))
                break;
            --start;
        }
        if (start == m.start)
            return;
        const QStringView password = m.captured(text, 2);
        if (isPlaceholder(password))
            return;
        const QString passwordLabel = urlPasswordLabel(text.mid(start, m.start - start));
        claims.claim({ m.groupStart(2), password.size() }, Kind::urlPassword, bullets(), passwordLabel);
    });
}

void SecretScanner::connectionStrings(QStringView text, Claims &claims)
{
    const NGrams &folded = claims.foldedGrams();
    if (!folded.mayContain(QByteArrayLiteral("password")) && !folded.mayContain(QByteArrayLiteral("pwd")))
        return;
    const BlockPatterns &p = patterns();
    // Every password on one line asks the same question of it: answered once per line.
    std::pair<qsizetype, qsizetype> askedLine { -1, -1 };
    bool isConnectionString = false;
    eachFrom(p.adoPassword, text, claims, { { QStringLiteral("password"), QStringLiteral("pwd") }, true },
        [&](const IcuRegex::Match &m) {
            if (!m.hasGroup(1))
                return;
            const auto lineRange = claims.lines().lineRange(m.groupStart(1), m.groupEnd(1) - m.groupStart(1));
            if (lineRange != askedLine) {
                askedLine = lineRange;
                const QStringView line = text.mid(lineRange.first, lineRange.second - lineRange.first);
                isConnectionString = line.contains(u';') && found(p.connectionStringKeys, line);
            }
            if (!isConnectionString)
                return;
            const QStringView value = m.captured(text, 1);
            if (characterCount(trimmedBlanks(value)) < 3 || isPlaceholder(value))
                return;
            const Range range = trim({ m.groupStart(1), value.size() }, text);
            claims.claim(range, Kind::password, bullets(), label(Kind::password));
        });
}

void SecretScanner::headers(QStringView text, Claims &claims)
{
    const NGrams &folded = claims.foldedGrams();
    const BlockPatterns &p = patterns();
    const CharTable &alnum = sharedTable(lettersAndDigits);
    const QString headerLabel = label(Kind::authHeader);

    if (folded.mayContain(QByteArrayLiteral("authorization"))) {
        eachFrom(p.authorization, text, claims, { { QStringLiteral("authorization") }, true },
            [&](const IcuRegex::Match &m) {
                if (preceded(m.start, text, alnum) || !m.hasGroup(2))
                    return;
                const QStringView credential = m.captured(text, 2);
                if (characterCount(credential) < 6 || isPlaceholder(credential))
                    return;
                if (isTypeWord(credential) || isCodeWord(credential))
                    return;
                if (!hasGeneratedDottedPart(credential) && hasCodeShape(credential))
                    return;
                const QString lower = credential.toString().toLower();
                if (std::find(std::begin(authSchemes), std::end(authSchemes), QStringView(lower))
                    != std::end(authSchemes))
                    return;
                claims.claim({ m.groupStart(2), credential.size() }, Kind::authHeader, bullets(), headerLabel);
            });
    }

    if (folded.mayContain(QByteArrayLiteral("bearer"))) {
        eachFrom(p.bearer, text, claims, { { QStringLiteral("bearer") }, true }, [&](const IcuRegex::Match &m) {
            if (preceded(m.start, text, alnum) || !m.hasGroup(1))
                return;
            const QStringView token = m.captured(text, 1);
            if (isPlaceholder(token))
                return;
            claims.claim({ m.groupStart(1), token.size() }, Kind::authHeader, bullets(), headerLabel);
        });
    }

    if (folded.mayContain(QByteArrayLiteral("cookie"))) {
        // The cookie expression read by hand: its value is the rest of the line up to a quote and
        // must hold an "=". Many header names on one line without an "=" after them share that
        // rest, which is read once rather than once per name. "cookie" holds no letter that a
        // character folding to several letters stands for, so the lowered text finds every one.
        const Claims::Haystack haystack = claims.folded();
        const qsizetype n = text.size();
        auto isSpace = [&](qsizetype i) {
            const char16_t c = text[i].unicode();
            return !QChar::isSurrogate(c) && isRegexSpace(c);
        };
        auto isQuote = [&](qsizetype i) { return text[i] == u'"' || text[i] == u'\''; };
        // The first place at or after a start where a test holds (n: none), kept while the
        // starts asked about do not pass it.
        struct NextOf {
            qsizetype from = -1;
            qsizetype at = -1;
        };
        auto nextOf = [&](NextOf &memo, qsizetype v, auto &&test) {
            if (memo.from < 0 || v < memo.from || v > memo.at) {
                memo.from = v;
                memo.at = v;
                while (memo.at < n && !test(text[memo.at].unicode()))
                    ++memo.at;
            }
            return memo.at;
        };
        NextOf valueEnd, equals;
        qsizetype from = 0; // matches do not overlap
        for (qsizetype at = haystack.find(u"cookie", 0); at >= 0; at = haystack.find(u"cookie", at + 1)) {
            if (at < from)
                continue;
            qsizetype i = at + 6;
            if (i < n && isQuote(i))
                ++i;
            while (i < n && isSpace(i))
                ++i;
            if (i >= n || text[i] != u':')
                continue;
            ++i;
            while (i < n && isSpace(i))
                ++i;
            if (i < n && isQuote(i))
                ++i;
            const qsizetype v = i;
            const qsizetype end = nextOf(valueEnd, v,
                [](char16_t c) { return c == u'\'' || c == u'"' || c == u'\r' || c == u'\n'; });
            if (nextOf(equals, v, [](char16_t c) { return c == u'='; }) >= end)
                continue;
            from = std::max(end, at + 1);
            if (preceded(at, text, alnum))
                continue;
            const QStringView value = text.mid(v, end - v);
            if (characterCount(trimmedBlanks(value)) < 6 || isPlaceholder(value))
                continue;
            const Range range = trim({ v, value.size() }, text);
            claims.claim(range, Kind::cookie, bullets(), label(Kind::cookie));
        }
    }
}
