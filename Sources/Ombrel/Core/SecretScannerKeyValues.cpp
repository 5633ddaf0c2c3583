// Pass 9: values after sensitive key names, in configuration lines, environment files, source
// code, JSON and YAML, and shell commands. Most of the work is deciding when not to mask.
#include "SecretScanner.h"

#include "NGrams.h"
#include "TextLines.h"

#include <QHash>

#include <array>

namespace {

using Kind = SecretScanner::Kind;

const char *const keyWordsPattern
    = "(?:password|passwd|pwd|pass|secret|token|api[_-]?key|apikey|access[_-]?key|private[_-]?key|client[_-]?secret|"
      "auth[_-]?token|credentials?|bearer|session[_-]?(?:id|key|token)|cookie|signing[_-]?key|encryption[_-]?key|"
      "webhook[_-]?secret|dsn|master[_-]?key|app[_-]?key|secret[_-]?key|secret[_-]?key[_-]?base|client[_-]?key[_-]?"
      "data)";

constexpr const char *anchorWords[]
    = { "pass", "pwd", "secret", "token", "key", "bearer", "cookie", "dsn", "credential", "session" };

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
            const QByteArray pattern
                = QByteArray(word) + R"re((?=[A-Za-z0-9_.\-]*+["'`]?[ \t]*(?::=|=>|=|:)(?![=:])))re";
            out.push_back({ QByteArray(word), SecretScanner::compiledAnyCase(pattern.constData()) });
        }
        return out;
    }();
    const SecretScanner::AnyCase keyValue = SecretScanner::compiledAnyCase((
        QByteArray(R"re((["']?)([A-Za-z0-9_.\-]*?)re") + keyWordsPattern
        + R"re()\1[ \t]*(:=|=>|=|:)(?![=:])[ \t]*("(?:[^"\\\r\n]|\\.)*"|'(?:[^'\\\r\n]|\\.)*'|`[^`\r\n]*`|[^\s'"`,;&)}\]]+))re")
                                                                               .constData());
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

constexpr QStringView paginationWords[] = { u"pagetoken", u"nexttoken", u"continuationtoken", u"synctoken" };
constexpr QStringView envFlags[]
    = { u"-e", u"--env", u"--build-arg", u"--set", u"--set-string", u"-var", u"--var", u"--secret", u"-D" };
constexpr QStringView commentMarkers[] = { u"#", u"//", u"/*", u"*", u";", u"<!--", u"-- " };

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

// Every text the key words of `keyWordsPattern` match, by last letter: a key name in the
// name/value syntax ends with one of them, right where its run of key characters ends.
const std::array<std::vector<QString>, 128> &keyWordsByLastLetter()
{
    static const std::array<std::vector<QString>, 128> byLast = [] {
        std::vector<QString> all;
        auto add = [&](const QString &w) { all.push_back(w); };
        for (const char *w : { "password", "passwd", "pwd", "pass", "secret", "token", "apikey", "credential",
                 "credentials", "bearer", "cookie", "dsn" })
            add(QString::fromLatin1(w));
        const QString separators[] = { QString(), QStringLiteral("_"), QStringLiteral("-") };
        const std::pair<const char *, const char *> joined[] = { { "api", "key" }, { "access", "key" },
            { "private", "key" }, { "client", "secret" }, { "auth", "token" }, { "session", "id" },
            { "session", "key" }, { "session", "token" }, { "signing", "key" }, { "encryption", "key" },
            { "webhook", "secret" }, { "master", "key" }, { "app", "key" }, { "secret", "key" } };
        for (const QString &a : separators) {
            for (const auto &[head, tail] : joined)
                add(QLatin1String(head) + a + QLatin1String(tail));
            for (const QString &b : separators) {
                add(QStringLiteral("secret") + a + QStringLiteral("key") + b + QStringLiteral("base"));
                add(QStringLiteral("client") + a + QStringLiteral("key") + b + QStringLiteral("data"));
            }
        }
        std::array<std::vector<QString>, 128> out;
        for (const QString &w : all)
            out[w.back().unicode()].push_back(w);
        return out;
    }();
    return byLast;
}

// What `\s` and `.` match among ASCII characters, asked of ICU itself so that the hand reading
// agrees with the expression to the letter.
SecretScanner::CharTable asciiMatches(const char *pattern)
{
    const IcuRegex regex(QString::fromLatin1(pattern));
    SecretScanner::CharTable out {};
    for (char16_t c = 0; c < 128; ++c)
        out[c] = regex.matchesWhole(QStringView(&c, 1));
    return out;
}

bool isAllNumbers(QStringView value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        char32_t c = value[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value[i], value[i + 1]);
            ++i;
        }
        if (!QChar::isNumber(c))
            return false;
    }
    return true;
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The operators of the name/value syntax in the order the expression tries them, each followed
// by neither "=" nor ":" (looked at beyond the end of the range too).
template <typename Then> bool eachOperator(QStringView t, qsizetype at, qsizetype to, Then &&then)
{
    static constexpr QStringView operators[] = { u":=", u"=>", u"=", u":" };
    for (QStringView op : operators) {
        if (at + op.size() > to || t.mid(at, op.size()) != op)
            continue;
        const qsizetype after = at + op.size();
        if (after < t.size() && (t[after] == u'=' || t[after] == u':'))
            continue;
        if (then(after))
            return true;
    }
    return false;
}

} // namespace

struct SecretScanner::Memo {
    explicit Memo(QStringView text)
        : logfmt(text)
    {
    }
    QHash<QString, std::optional<Kind>> kinds;
    // The key looked up last: a dense paste names the same key again and again.
    QString lastKey;
    std::optional<Kind> lastKind;
    LogfmtLine logfmt;
    TailSearches tails;
};

std::optional<SecretScanner::Kind> SecretScanner::sensitiveKind(QStringView key)
{
    auto strip = [](QChar c) { return c == u'"' || c == u'\'' || c == u'`' || c == u'-'; };
    qsizetype from = 0, to = key.size();
    while (from < to && strip(key[from]))
        ++from;
    while (to > from && strip(key[to - 1]))
        --to;
    const QStringView t = key.mid(from, to - from);
    if (t.isEmpty())
        return std::nullopt;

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
    if (flat.contains(u"aws") && flat.contains(u"secret"))
        return Kind::awsSecretKey;
    return kindForWord(*word);
}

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

const IcuRegex &SecretScanner::keyValueExpression()
{
    return *patterns().keyValue.lowered;
}

std::vector<std::pair<QString, const IcuRegex *>> SecretScanner::keyAnchorExpressions()
{
    std::vector<std::pair<QString, const IcuRegex *>> out;
    for (const KeyPatterns::Anchor &anchor : patterns().keyAnchors)
        out.emplace_back(QString::fromLatin1(anchor.word), anchor.regex.lowered);
    return out;
}

bool SecretScanner::keyFollows(QStringView t, qsizetype from)
{
    const CharTable &keyTable = sharedTable(keyChars);
    const qsizetype n = t.size();
    qsizetype i = from;
    while (i < n && t[i].unicode() < 128 && keyTable[t[i].unicode()])
        ++i;
    auto assignment = [&](qsizetype j) {
        while (j < n && isBlank(t[j].unicode()))
            ++j;
        return eachOperator(t, j, n, [](qsizetype) { return true; });
    };
    const char16_t c = i < n ? t[i].unicode() : 0;
    return ((c == u'"' || c == u'\'' || c == u'`') && assignment(i + 1)) || assignment(i);
}

bool SecretScanner::readKeyValue(QStringView t, qsizetype from, qsizetype to, IcuRegex::Match &match, ValueRun *run)
{
    static const CharTable space = asciiMatches("\\s");
    static const CharTable dot = asciiMatches(".");
    const CharTable &keyTable = sharedTable(keyChars);
    to = std::min(to, t.size());
    if (from >= to)
        return false;
    auto at = [&](qsizetype i) { return i < to ? t[i].unicode() : char16_t(0); };

    // An opening quote must close the key (the key cannot start with one, so giving it back
    // never helps); the key is then the whole run of key characters, ending in a key word.
    const char16_t quote = at(from) == u'"' || at(from) == u'\'' ? at(from) : 0;
    const qsizetype keyStart = from + (quote ? 1 : 0);
    qsizetype keyEnd = keyStart;
    while (keyEnd < to && t[keyEnd].unicode() < 128 && keyTable[t[keyEnd].unicode()])
        ++keyEnd;
    if (keyEnd == keyStart)
        return false;
    const QStringView key = t.mid(keyStart, keyEnd - keyStart);
    const char16_t last = key.back().unicode();
    const std::vector<QString> &words = keyWordsByLastLetter()[last];
    if (std::none_of(words.begin(), words.end(), [&](const QString &w) { return key.endsWith(w); }))
        return false;
    qsizetype opStart = keyEnd;
    if (quote) {
        if (at(opStart) != quote)
            return false;
        ++opStart;
    }
    while (opStart < to && isBlank(t[opStart].unicode()))
        ++opStart;

    // `.` takes any code point but a line break; `\s` is Unicode white space.
    auto isDot = [&](char16_t c) { return c < 128 ? dot[c] : c != 0x85 && c != 0x2028 && c != 0x2029; };
    auto isSpace = [&](char16_t c) { return c < 128 ? bool(space[c]) : !QChar::isSurrogate(c) && isRegexSpace(c); };
    return eachOperator(t, opStart, to, [&](qsizetype opEnd) {
        qsizetype v = opEnd;
        while (v < to && isBlank(t[v].unicode()))
            ++v;
        const char16_t first = at(v);
        qsizetype end = -1;
        if (v >= to) {
            return false;
        } else if (first == u'"' || first == u'\'') {
            for (qsizetype i = v + 1; i < to; ++i) {
                const char16_t c = t[i].unicode();
                if (c == first) {
                    end = i + 1;
                    break;
                }
                if (c == u'\r' || c == u'\n')
                    break;
                if (c == u'\\') {
                    if (i + 1 >= to || !isDot(t[i + 1].unicode()))
                        break;
                    ++i;
                }
            }
        } else if (first == u'`') {
            for (qsizetype i = v + 1; i < to; ++i) {
                const char16_t c = t[i].unicode();
                if (c == u'`') {
                    end = i + 1;
                    break;
                }
                if (c == u'\r' || c == u'\n')
                    break;
            }
        } else if (run && run->to == to && v >= run->start && v < run->end) {
            end = run->end;
        } else {
            qsizetype i = v;
            for (; i < to; ++i) {
                const char16_t c = t[i].unicode();
                if (isSpace(c) || c == u'\'' || c == u'"' || c == u'`' || c == u',' || c == u';' || c == u'&'
                    || c == u')' || c == u'}' || c == u']')
                    break;
            }
            if (i > v)
                end = i;
            if (run)
                *run = { v, i, to };
        }
        if (end < 0)
            return false;
        match.start = from;
        match.end = end;
        match.groups = { { from, keyStart }, { keyStart, keyEnd }, { opStart, opEnd }, { v, end } };
        return true;
    });
}

void SecretScanner::keyValues(QStringView text, Claims &claims)
{
    const KeyPatterns &p = patterns();
    const CharTable &keyTable = sharedTable(keyChars);
    const CharTable &quoteTable = sharedTable(quotes);
    const NGrams &folded = claims.foldedGrams();
    Memo memo(text);
    std::vector<bool> seen(std::size_t(text.size()) + 1);
    // The lowered text is matched by the plain forms of the expressions; offsets are the same,
    // and groups are read from the text itself. Characters that fold to several letters (U+00DF
    // to "ss") are not read as those letters: a key holding one is never sensitive, as its key
    // word is not spelled in ASCII, and reading them in any case would send every key of their
    // line to a search of the rest of it.
    const QStringView lowered = claims.lowered();
    ValueRun run;

    auto anchored = [&](qsizetype anchorStart) {
        qsizetype keyStart = anchorStart;
        while (keyStart > 0 && preceded(keyStart, text, keyTable))
            --keyStart;
        if (seen[std::size_t(keyStart)])
            return;
        seen[std::size_t(keyStart)] = true;
        const qsizetype lineEnd = claims.lines().lineRange(anchorStart).second;

        qsizetype candidates[2] = { keyStart, -1 };
        if (keyStart > 0 && preceded(keyStart, text, quoteTable)) {
            candidates[0] = keyStart - 1;
            candidates[1] = keyStart;
        }
        for (qsizetype start : candidates) {
            if (start < 0)
                break;
            IcuRegex::Match read;
            if (readKeyValue(lowered, start, lineEnd, read, &run)) {
                keyValue(read, text, claims, memo);
                break;
            }
        }
    };

    // Every occurrence of the word inside one run of key characters has the same key start and
    // the same look-ahead answer (the rest of the run, then an operator or not), so only the
    // first one in each run is tried.
    const Claims::Haystack haystack = claims.folded();
    for (const KeyPatterns::Anchor &anchor : p.keyAnchors) {
        if (!folded.mayContain(anchor.word))
            continue;
        const QString word = QString::fromLatin1(anchor.word);
        qsizetype runEnd = -1;
        for (qsizetype at = haystack.find(word, 0); at >= 0; at = haystack.find(word, at + 1)) {
            if (at < runEnd)
                continue;
            runEnd = at;
            while (runEnd < lowered.size() && lowered[runEnd].unicode() < 128 && keyTable[lowered[runEnd].unicode()])
                ++runEnd;
            if (keyFollows(lowered, at + word.size()))
                anchored(at);
        }
    }
}

void SecretScanner::keyValue(const IcuRegex::Match &match, QStringView text, Claims &claims, Memo &memo)
{
    if (!match.hasGroup(2) || !match.hasGroup(3) || !match.hasGroup(4))
        return;
    const QStringView key = match.captured(text, 2);
    const QStringView op = match.captured(text, 3);
    const QStringView value = match.captured(text, 4);
    if (value.isEmpty())
        return;

    const QChar first = value.front();
    const bool quoted = first == u'"' || first == u'\'' || first == u'`';
    if (value.size() < (quoted ? 6 : 4))
        return;
    const QStringView inner = quoted ? value.mid(1, value.size() - 2) : value;
    const qsizetype innerStart = match.groupStart(4) + (quoted ? 1 : 0);
    // Values of keys that stand inside an earlier value overlap it: the claim would be refused,
    // and the checks below would read the rest of the line again for every such key.
    if (claims.refuses({ innerStart, inner.size() }))
        return;

    if (memo.lastKey.isNull() || key != memo.lastKey) {
        const QString keyText = key.toString();
        auto memoEntry = memo.kinds.constFind(keyText);
        const std::optional<Kind> found = memoEntry != memo.kinds.constEnd() ? *memoEntry : sensitiveKind(key);
        if (memoEntry == memo.kinds.constEnd())
            memo.kinds.insert(keyText, found);
        memo.lastKey = keyText;
        memo.lastKind = found;
    }
    const std::optional<Kind> kind = memo.lastKind;
    if (!kind)
        return;

    // An unquoted value holds no blank or line break, and is read as a tail of its run: the values of keys standing inside an earlier
    // value share its end, and their checks do not read the rest of the run again each time.
    const bool tails = !quoted;
    const qsizetype innerEnd = innerStart + inner.size();
    auto firstIn = [&](char16_t low, char16_t high) {
        return [&text, low, high](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                if (text[i].unicode() >= low && text[i].unicode() <= high)
                    return i;
            }
            return qsizetype(-1);
        };
    };
    auto hasCodeShapeTail = [&] {
        const auto mark = [&](qsizetype from, qsizetype to) { return codeMarkAt(text.left(to), from); };
        return memo.tails.codeMark.next(innerStart, innerEnd, mark) >= 0 || hasCodeShapeEnds(inner);
    };
    auto looksRandomTail = [&] {
        if (inner.size() < 8)
            return false;
        TailSearches &t = memo.tails;
        const int classes = int(t.lower.next(innerStart, innerEnd, firstIn(u'a', u'z')) >= 0)
            + int(t.upper.next(innerStart, innerEnd, firstIn(u'A', u'Z')) >= 0)
            + int(t.digit.next(innerStart, innerEnd, firstIn(u'0', u'9')) >= 0);
        if (classes < 2)
            return false;
        // ASCII without CR counts one character per unit.
        return t.nonAscii.next(innerStart, innerEnd, firstIn(128, 0xffff)) < 0 || characterCount(inner) >= 8;
    };

    const auto keyLine = claims.lines().lineRange(match.groupStart(2));
    const qsizetype lineStart = keyLine.first;
    const qsizetype lineEnd = keyLine.second;
    const QStringView prefix = trimmedBlanks(text.mid(lineStart, match.groupStart(2) - lineStart));

    bool flagged = false;
    for (QStringView flag : envFlags) {
        if (prefix.isEmpty() || prefix.back() != flag.back())
            continue;
        if (prefix == flag
            || (prefix.endsWith(flag) && prefix.size() > flag.size()
                && prefix[prefix.size() - flag.size() - 1] == u' '))
            flagged = true;
    }

    if (!quoted) {
        if (!flagged
            && !isConfigPrefix(prefix, op,
                               [&, start = lineStart] { return memo.logfmt.itemsBefore(start, match.groupStart(2)); }))
            return;
        if (isTypeWord(inner) || isCodeWord(inner))
            return;
        if (!hasGeneratedDottedPart(inner) && (tails ? hasCodeShapeTail() : hasCodeShape(inner)))
            return;
        if (!flagged && !isAllowedRest(text.mid(match.groupEnd(4), lineEnd - match.groupEnd(4))))
            return;
        if (isAllNumbers(inner) && characterCount(inner, 6) < 6)
            return;
    }

    if (tails ? isPlaceholderTail(text, claims.lowered(), innerStart, innerEnd, memo.tails) : isPlaceholder(inner))
        return;
    // A value as long as its key, or as its last word, may be either in another case. The last
    // word of a key in ASCII is no longer than the key.
    const bool asciiKey = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 128; });
    if (inner.size() <= key.size() || !asciiKey) {
        const QString last = lastWord(key);
        if ((inner.size() == key.size() || inner.size() == last.size())) {
            const QString lowerInner = inner.toString().toLower();
            if (lowerInner == key.toString().toLower() || lowerInner == last)
                return;
        }
    }
    if (looksLikePath(inner))
        return;

    const bool comment = !prefix.isEmpty()
        && std::any_of(std::begin(commentMarkers), std::end(commentMarkers), [&](QStringView marker) {
               return prefix.front() == marker.front() && prefix.startsWith(marker);
           });
    if (comment && !prefix.startsWith(u"#!") && !(tails ? looksRandomTail() : looksRandom(inner)))
        return;

    if (quoted && inner.contains(u' ')) {
        const QChar last = inner.back();
        if (found(reusableMatcher(patterns().keyFilter, inner)) || last == u'.' || last == u'?'
            || last == u'!' || last == u':')
            return;
    }

    claims.claim({ innerStart, inner.size() }, *kind, bullets(), label(*kind));
}
