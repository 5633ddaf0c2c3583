// Pass 9: values after sensitive key names, in configuration lines, environment files, source
// code, JSON and YAML, and shell commands. Most of the work is deciding when not to mask.
#include "SecretScanner.h"

#include "NGrams.h"
#include "TextLines.h"

#include <QHash>

#include <set>

namespace {

using Kind = SecretScanner::Kind;

// This alternation has no capturing groups, and keyValue relies on that: a capturing group added
// here would shift the numbers of the operator and value groups that follow it.
const char *const keyWordsPattern
    = "(?:password|passwd|pwd|pass|secret|token|api[_-]?key|apikey|access[_-]?key|private[_-]?key|client[_-]?secret|"
      "auth[_-]?token|credentials?|bearer|session[_-]?(?:id|key|token)|cookie|signing[_-]?key|encryption[_-]?key|"
      "webhook[_-]?secret|dsn|master[_-]?key|app[_-]?key|secret[_-]?key|secret[_-]?key[_-]?base|client[_-]?key[_-]?"
      "data)";

// Every key word contains at least one of these: "passwd" holds "pass", "session_id" holds
// "session", "client_key_data" holds "key". The search starts from these words, so a new key word
// without one of them inside would never be found.
constexpr const char *anchorWords[]
    = { "pass", "pwd", "secret", "token", "key", "bearer", "cookie", "dsn", "credential", "session" };

// The expressions of the two-step search. An anchor finds a place where a sensitive word is
// followed by an operator, and only there does keyValue read the whole pair.
struct KeyPatterns {
    struct Anchor {
        QByteArray word;
        SecretScanner::AnyCase regex;
    };
    // The rest of the key name is taken possessively: what may follow it (a quote, blanks, an
    // operator) is never a key character, so giving characters back could not help, and a long
    // run of key characters is read once instead of once per character.
    std::vector<Anchor> keyAnchors = [] {
        std::vector<Anchor> out;
        for (const char *word : anchorWords) {
            // The look-ahead checks for an operator without consuming it, so the match is just the
            // word. The final (?![=:]) turns away comparisons such as "token == x" and scopes such
            // as "key::x".
            const QByteArray pattern
                = QByteArray(word) + R"re((?=[A-Za-z0-9_.\-]*+["'`]?[ \t]*(?::=|=>|=|:)(?![=:])))re";
            out.push_back({ QByteArray(word), SecretScanner::compiledAnyCase(pattern.constData()) });
        }
        return out;
    }();
    // Group 1 is an opening quote that \1 must find again after the key, group 2 the key, group 3
    // the operator and group 4 the value with its quotes. The key must end with a key word, so
    // "token_count: 5" does not match. A bare value stops at a blank, a quote, a comma, a
    // semicolon, an ampersand or a closing bracket.
    const SecretScanner::AnyCase keyValue = SecretScanner::compiledAnyCase((
        QByteArray(R"re((["']?)([A-Za-z0-9_.\-]*?)re") + keyWordsPattern
        + R"re()\1[ \t]*(:=|=>|=|:)(?![=:])[ \t]*("(?:[^"\\\r\n]|\\.)*"|'(?:[^'\\\r\n]|\\.)*'|`[^`\r\n]*`|[^\s'"`,;&)}\]]+))re")
                                                                               .constData());
    // Looks for key words inside a quoted value, where they hint at a sentence about a secret
    // instead of the secret.
    const IcuRegex &keyFilter = SecretScanner::compiled(QStringLiteral("(?i)") + QString::fromLatin1(keyWordsPattern));
};

const KeyPatterns &patterns()
{
    static const KeyPatterns p;
    return p;
}

// The 27 key words without separators, longest first, so that the longest word a key ends with
// is found first ("clientsecret" before "secret").
const std::vector<QString> &keyWordsFlat()
{
    static const std::vector<QString> words = [] {
        std::vector<QString> out;
        for (const char *word : { "password", "passwd", "pwd", "pass", "secret", "token", "apikey", "accesskey",
                 "privatekey", "clientsecret", "authtoken", "credential", "credentials", "bearer", "sessionid",
                 "sessionkey", "sessiontoken", "cookie", "signingkey", "encryptionkey", "webhooksecret", "dsn",
                 "masterkey", "appkey", "secretkey", "secretkeybase", "clientkeydata" })
            out.push_back(QString::fromLatin1(word));
        std::stable_sort(
            out.begin(), out.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return out;
    }();
    return words;
}

// These end with "token" and would pass as keys. They are compared with the flattened name, so
// "nextPageToken" and "next_page_token" are both caught by "pagetoken".
constexpr QStringView paginationWords[] = { u"pagetoken", u"nexttoken", u"continuationtoken", u"synctoken" };
// Flags that may stand right before a NAME=value argument. One of them is proof enough of a
// setting, so the tests on the text before and after the pair are dropped.
constexpr QStringView envFlags[]
    = { u"-e", u"--env", u"--build-arg", u"--set", u"--set-string", u"-var", u"--var", u"--secret", u"-D" };
constexpr QStringView commentMarkers[] = { u"#", u"//", u"/*", u"*", u";", u"<!--", u"-- " };

// Expects a lower-case word without separators, as listed in keyWordsFlat(). A word without a
// branch here, such as "signingkey" or "credentials", becomes Kind::secret.
Kind kindForWord(QStringView w)
{
    if (w == u"password" || w == u"passwd" || w == u"pwd" || w == u"pass")
        return Kind::password;
    if (w == u"dsn")
        return Kind::dsn;
    if (w == u"clientsecret")
        return Kind::clientSecret;
    if (w == u"apikey" || w == u"appkey" || w == u"masterkey" || w == u"accesskey")
        return Kind::apiKey;
    if (w == u"privatekey" || w == u"clientkeydata")
        return Kind::privateKey;
    if (w == u"cookie" || w == u"sessionid" || w == u"sessionkey" || w == u"sessiontoken")
        return Kind::cookie;
    if (w == u"token" || w == u"authtoken" || w == u"bearer")
        return Kind::token;
    return Kind::secret;
}

bool isUpper(QChar c)
{
    return c.isUpper();
}

bool isLower(QChar c)
{
    return c.isLower();
}

} // namespace

// Answers of sensitiveKind() by exact key spelling, kept for one scan. A refusal is stored too, so
// a repeated harmless key is judged once.
struct SecretScanner::Memo {
    QHash<QString, std::optional<Kind>> kinds;
};

std::optional<SecretScanner::Kind> SecretScanner::sensitiveKind(QStringView key)
{
    // Dashes go from the ends as well as quotes, so the option "--password" is judged as
    // "password".
    auto strip = [](QChar c) { return c == u'"' || c == u'\'' || c == u'`' || c == u'-'; };
    qsizetype from = 0, to = key.size();
    while (from < to && strip(key[from]))
        ++from;
    while (to > from && strip(key[to - 1]))
        --to;
    const QStringView t = key.mid(from, to - from);
    if (t.isEmpty())
        return std::nullopt;

    // Flattening lets one list cover all spellings: "CLIENT_SECRET", "client-secret" and
    // "clientSecret" become "clientsecret".
    QString flat = t.toString().toLower();
    flat.remove(QLatin1Char('-'));
    flat.remove(QLatin1Char('.'));
    flat.remove(QLatin1Char('_'));

    const QString *word = nullptr;
    for (const QString &candidate : keyWordsFlat()) {
        if (flat.endsWith(candidate)) {
            word = &candidate;
            break;
        }
    }
    if (!word)
        return std::nullopt;
    for (QStringView pagination : paginationWords) {
        if (flat.endsWith(pagination))
            return std::nullopt;
    }
    // "pass", "pwd" and "dsn" must start a word of the key: "bypass" and "compass" are not keys.
    if (*word == u"pass" || *word == u"pwd" || *word == u"dsn") {
        // The position is taken in the unflattened key, because the test needs the separators and
        // capitals that flattening removed. "DB_PASS" passes by its separator and "dbPass" by its
        // capital, while "DBPASS" has neither and is refused.
        const qsizetype at = t.size() - word->size();
        if (at > 0) {
            const QChar prev = t[at - 1];
            const QChar cur = t[at];
            const bool separated = prev == u'_' || prev == u'-' || prev == u'.';
            const bool camel = isUpper(cur) && isLower(prev);
            if (!separated && !camel)
                return std::nullopt;
        }
    }
    // This must come before the choice by word: "AWS_SECRET_ACCESS_KEY" ends with "accesskey" and
    // would otherwise be called an API key.
    if (flat.contains(u"aws") && flat.contains(u"secret"))
        return Kind::awsSecretKey;
    return kindForWord(*word);
}

// Gives the last non-empty part between separators in lower case, so "DB_PASSWORD_" gives
// "password". Capitals do not split: "dbPassword" stays "dbpassword". A key made only of
// separators comes back as it is.
QString SecretScanner::lastWord(QStringView key)
{
    const QString lower = key.toString().toLower();
    QString last;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        if (i == lower.size() || lower[i] == u'_' || lower[i] == u'-' || lower[i] == u'.') {
            if (i > start)
                last = lower.mid(start, i - start);
            start = i + 1;
        }
    }
    return last.isEmpty() ? lower : last;
}

// Finds anchor words, widens each hit to the start of its key, matches the pair from there and
// leaves the decision to keyValue().
void SecretScanner::keyValues(QStringView text, Claims &claims)
{
    const KeyPatterns &p = patterns();
    const CharTable &keyTable = sharedTable(keyChars);
    const CharTable &quoteTable = sharedTable(quotes);
    const NGrams &folded = claims.foldedGrams();
    Memo memo;
    // Key starts already tried. A key such as "secret_token" is hit by two anchors but must be
    // handled once.
    std::set<qsizetype> seen;
    // Without characters that fold to ASCII letters, the lower-cased text is matched by the plain
    // forms of the expressions; offsets are the same, and groups are read from the text itself.
    const bool folding = claims.foldSensitive();
    const QStringView matchText = folding ? text : claims.lowered();
    std::optional<IcuRegex::Matcher> pairMatcher;

    auto anchored = [&](const IcuRegex::Match &m) {
        // The anchor may lie deep inside the key: in "MY_API_KEY=" the word "key" is found at 7
        // and the walk goes back to 0.
        qsizetype keyStart = m.start;
        while (keyStart > 0 && preceded(keyStart, text, keyTable))
            --keyStart;
        if (!seen.insert(keyStart).second)
            return;
        const qsizetype lineEnd = claims.lines().lineRange(m.start).second;

        // With a quote in front, the quoted key is tried first. If no quote closes it right after
        // the key, as in "TOKEN=abcd" quoted as a whole, the second try starts at the key itself.
        qsizetype candidates[2] = { keyStart, -1 };
        if (keyStart > 0 && preceded(keyStart, text, quoteTable)) {
            candidates[0] = keyStart - 1;
            candidates[1] = keyStart;
        }
        if (!pairMatcher)
            pairMatcher.emplace((folding ? p.keyValue.anyCase : p.keyValue.lowered)->matcher(matchText));
        for (qsizetype start : candidates) {
            if (start < 0)
                break;
            // The limit at the end of the line keeps a key from taking its value from the next
            // line.
            if (auto pair = pairMatcher->lookingAt(start, lineEnd)) {
                keyValue(*pair, text, claims, memo);
                break;
            }
        }
    };

    for (const KeyPatterns::Anchor &anchor : p.keyAnchors) {
        // A cheap filter before any search; it relies on a negative answer meaning that the word
        // is surely absent.
        if (!folded.mayContain(anchor.word))
            continue;
        if (folding) {
            each(*anchor.regex.anyCase, text, anchored);
            continue;
        }
        // Every occurrence of the word inside one run of key characters has the same key start
        // and the same look-ahead answer (the rest of the run, then an operator or not), so only
        // the first one in each run is tried.
        const QString word = QString::fromLatin1(anchor.word);
        const Claims::Haystack haystack = claims.folded();
        IcuRegex::Matcher matcher = anchor.regex.lowered->matcher(matchText);
        qsizetype runEnd = -1;
        for (qsizetype at = haystack.find(word, 0); at >= 0; at = haystack.find(word, at + 1)) {
            if (at < runEnd)
                continue;
            runEnd = at;
            // The test for values below 128 comes first, so a character outside ASCII ends the run
            // and never indexes the table.
            while (runEnd < text.size() && text[runEnd].unicode() < 128 && keyTable[text[runEnd].unicode()])
                ++runEnd;
            if (auto m = matcher.lookingAt(at, text.size()))
                anchored(*m);
            // A timeout gives up on this word only; the loop goes on with the next anchor.
            if (matcher.timedOut())
                break;
        }
    }
}

// Runs the tests that decide whether the pair holds a real secret. Each early return leaves the
// value as it is, and only a pair that passes them all reaches the claim at the end.
void SecretScanner::keyValue(const IcuRegex::Match &match, QStringView text, Claims &claims, Memo &memo)
{
    if (!match.hasGroup(2) || !match.hasGroup(3) || !match.hasGroup(4))
        return;
    const QStringView key = match.captured(text, 2);
    const QStringView op = match.captured(text, 3);
    const QStringView value = match.captured(text, 4);
    if (value.isEmpty())
        return;

    const QString keyText = key.toString();
    auto memoEntry = memo.kinds.constFind(keyText);
    const std::optional<Kind> kind = memoEntry != memo.kinds.constEnd() ? *memoEntry : sensitiveKind(key);
    if (memoEntry == memo.kinds.constEnd())
        memo.kinds.insert(keyText, kind);
    if (!kind)
        return;

    const QChar first = value.front();
    const bool quoted = first == u'"' || first == u'\'' || first == u'`';
    // Both limits ask for four characters of content, since a quoted value counts its two quotes.
    if (value.size() < (quoted ? 6 : 4))
        return;
    const QStringView inner = quoted ? value.mid(1, value.size() - 2) : value;
    // An offset into the whole text, past the opening quote, so that the quotes stay outside the
    // claimed range.
    const qsizetype innerStart = match.groupStart(4) + (quoted ? 1 : 0);

    const auto [lineStart, lineEnd] = claims.lines().lineRange(match.groupStart(2));
    // What stands before the key on its line. Group 2 begins after the key's own quote, so for a
    // quoted key this text ends with that quote.
    const QStringView prefix = trimmedBlanks(text.mid(lineStart, match.groupStart(2) - lineStart));

    bool flagged = false;
    for (QStringView flag : envFlags) {
        // The flag must be the whole prefix or follow a space: "docker run -e" counts, "pre-e"
        // does not.
        if (prefix == flag
            || (prefix.endsWith(flag) && prefix.size() > flag.size()
                && prefix[prefix.size() - flag.size() - 1] == u' '))
            flagged = true;
    }

    // A bare value can just as well be code, so it has to pass tests that a quoted one skips.
    if (!quoted) {
        if (!flagged && !isConfigPrefix(prefix, op))
            return;
        if (isTypeWord(inner) || isCodeWord(inner))
            return;
        // hasGeneratedDottedPart() outranks hasCodeShape(): a value it accepts stays a candidate
        // even when it is shaped like code.
        if (!hasGeneratedDottedPart(inner) && hasCodeShape(inner))
            return;
        if (!flagged && !isAllowedRest(text.mid(match.groupEnd(4), lineEnd - match.groupEnd(4))))
            return;
        // Digits are tested by code point, so those stored as surrogate pairs count as numbers
        // too. A purely numeric value needs six characters: 12345 is left alone, 123456 goes on.
        const QList<uint> codePoints = inner.toUcs4();
        const bool numeric
            = std::all_of(codePoints.begin(), codePoints.end(), [](uint c) { return QChar::isNumber(c); });
        if (numeric && characterCount(inner, 6) < 6)
            return;
    }

    if (isPlaceholder(inner))
        return;
    // A value that merely repeats its name is no secret, as in "password: password" or
    // "DB_PASSWORD=password".
    const QString lowerInner = inner.toString().toLower();
    if (lowerInner == key.toString().toLower() || lowerInner == lastWord(key))
        return;
    // A path tells where a secret is kept and is not the secret itself.
    if (inner.startsWith(u'/') || inner.startsWith(u"~/") || inner.startsWith(u"./") || inner.startsWith(u"../"))
        return;

    const bool comment = std::any_of(std::begin(commentMarkers), std::end(commentMarkers),
        [&](QStringView marker) { return prefix.startsWith(marker); });
    // Comments often show sample settings, so there only a value that looks random is masked. A
    // prefix starting with "#!" is not treated as a comment.
    if (comment && !prefix.startsWith(u"#!") && !looksRandom(inner))
        return;

    // Spaces suggest a message. "Enter your password" names a key word and is left alone, as is
    // text ending like a sentence; a passphrase of plain words gets past this test.
    if (quoted && inner.contains(u' ')) {
        const QChar last = inner.back();
        if (reusableMatcher(patterns().keyFilter, inner).next().has_value() || last == u'.' || last == u'?'
            || last == u'!' || last == u':')
            return;
    }

    claims.claim({ innerStart, inner.size() }, *kind, bullets(), label(*kind));
}
