// The value tests that the passes share: placeholders and references, type names and code,
// configuration prefixes, what may follow a value, random-looking and dotted generated values.
#include "SecretScanner.h"

#include "NGrams.h"
#include "TrimmedBy.h"

#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <unicode/uniset.h>

#include <array>
#include <unordered_set>

namespace {

// The status the static character sets are built with; their patterns are constants.
UErrorCode &status()
{
    thread_local UErrorCode code = U_ZERO_ERROR;
    code = U_ZERO_ERROR;
    return code;
}

const QStringList placeholderWords = {
    QStringLiteral("changeme"),
    QStringLiteral("change_me"),
    QStringLiteral("change-me"),
    QStringLiteral("password"),
    QStringLiteral("passwd"),
    QStringLiteral("secret"),
    QStringLiteral("token"),
    QStringLiteral("null"),
    QStringLiteral("nil"),
    QStringLiteral("none"),
    QStringLiteral("true"),
    QStringLiteral("false"),
    QStringLiteral("yes"),
    QStringLiteral("no"),
    QStringLiteral("on"),
    QStringLiteral("off"),
    QStringLiteral("redacted"),
    QStringLiteral("\\[redacted\\]"),
    QStringLiteral("example"),
    QStringLiteral("test"),
    QStringLiteral("string"),
    QStringLiteral("str"),
    QStringLiteral("number"),
    QStringLiteral("required"),
    QStringLiteral("optional"),
    QStringLiteral("todo"),
    QStringLiteral("tbd"),
    QStringLiteral("placeholder"),
    QStringLiteral("dummy"),
    QStringLiteral("fake"),
    QStringLiteral("sample"),
    QStringLiteral("undefined"),
    QStringLiteral("include"),
    QStringLiteral("omit"),
    QStringLiteral("same-origin"),
    QStringLiteral("inherit"),
    QStringLiteral("default"),
    QStringLiteral("empty"),
    QStringLiteral("hidden"),
    QStringLiteral("masked"),
    QStringLiteral("unknown"),
    QStringLiteral("env"),
    QStringLiteral("value"),
    QStringLiteral("pass"),
    QStringLiteral("pwd"),
    QStringLiteral("apikey"),
    QStringLiteral("api_key"),
    QStringLiteral("your_token"),
};

constexpr QStringView typeWords[] = {
    u"String",
    u"string",
    u"str",
    u"Int",
    u"int",
    u"Integer",
    u"number",
    u"Number",
    u"bool",
    u"Bool",
    u"boolean",
    u"Boolean",
    u"Data",
    u"Date",
    u"any",
    u"Any",
    u"unknown",
    u"object",
    u"Object",
    u"bytes",
    u"Bytes",
    u"SecretStr",
    u"SecretString",
    u"Optional",
    u"char",
    u"Char",
    u"UUID",
    u"URL",
    u"Token",
    u"Credentials",
    u"Password",
    u"Secret",
    u"Key",
    u"void",
    u"Void",
    u"float",
    u"Float",
    u"Double",
    u"double",
};

constexpr QStringView codeWords[] = {
    u"try",
    u"await",
    u"new",
    u"self",
    u"this",
    u"function",
    u"async",
    u"return",
    u"lambda",
    u"yield",
    u"let",
    u"var",
    u"const",
    u"nil",
    u"None",
    u"null",
    u"undefined",
    u"if",
    u"else",
    u"match",
    u"case",
    u"fn",
    u"func",
    u"def",
    u"static",
    u"readonly",
    u"typeof",
    u"keyof",
};

constexpr QStringView configWords[] = {
    u"",
    u"export",
    u"set",
    u"setenv",
    u"env",
    u"ENV",
    u"ARG",
    u"declare -x",
    u"readonly",
    u"-",
    u"$env:",
    u"local",
    u"typeset -x",
};

template <std::size_t N> bool oneOf(const QStringView (&words)[N], QStringView value)
{
    for (QStringView word : words) {
        if (word == value)
            return true;
    }
    return false;
}

struct FilterPatterns {
    // Matched in any case (the plain forms serve values made only of ASCII, lowered).
    const SecretScanner::AnyCase placeholderWhole = SecretScanner::compiledAnyCase(
        QStringLiteral("(?:\\$.*|<.*>|\\{.*\\}|%.{0,2}|(?:") + placeholderWords.join(QLatin1Char('|'))
        + QStringLiteral(
            ")|(.)\\1{2,}|[*\u2022.\\-_#x ]+|(?:secrets|env|vars|settings|config|process\\.env|os\\.environ|"
            "os\\.getenv|env\\[|getenv\\().*)$"));
    const SecretScanner::AnyCase placeholderPart = SecretScanner::compiledAnyCase(
        QStringLiteral("\\$\\{|\\{\\{|\\$\\(|#\\{|%\\(|example|placeholder|changeme|redacted|masked by "
                       "ombrel|xxxx|\u2022\u2022\u2022\u2022|"
                       "\\*\\*\\*\\*|\u2026|\\.\\.\\.|your_|your-|<your|insert_|insert-|replace_me|replace-me|"
                       "\\((?:secrets|env|vars|settings|config)\\.|\\((?:process\\.env|os\\.environ|os\\.getenv)"));
    const IcuRegex &codeShape
        = SecretScanner::compiled(QStringLiteral("[(\\[<{]|->|::|^[@&*!?]|[?!]$|^[A-Za-z_]\\w*(?:\\.[A-Za-z_]\\w*)+$"));
    // A prefix made only of NAME=value items, each followed by white space, where a value is
    // quoted or unquoted. Written so that no text has two ways through it: a quoted value that
    // spans words can also be read as one unquoted word followed by further items, and the plain
    // alternation of the two readings took exponential time on a failing line. The walk below
    // keeps both readings at once instead: after a word that opens a quote ("state S"), it either
    // closes the quote at the next quote character (when that is followed by white space) or
    // goes on word by word; see the logfmt tests for the equivalence with the plain form.
    const IcuRegex &logfmtPrefix = SecretScanner::compiled(QStringLiteral(
        "^\\s*+(?:"
        // An item that cannot open a quote spanning words.
        "[A-Za-z_][\\w.\\-]*+=(?!\"[^\\s\"]*+\\s)\\S++\\s++"
        "|"
        // An item whose value opens a quote, then the words read while that quote may be open.
        "[A-Za-z_][\\w.\\-]*+=\"[^\\s\"]*+\\s++"
        "(?:"
        "(?=[^\"]*+\"\\s)(?=(?>[A-Za-z_][\\w.\\-]*+=[^\\s\"]++\\s++)*+[A-Za-z_][\\w.\\-]*+=\"\\s)[^\"]*+\"\\s++"
        "|(?![^\"]*+\"\\s)[A-Za-z_][\\w.\\-]*+=\"[^\\s\"]*+\\s++"
        ")*+"
        "(?:"
        "(?=[^\"]*+\"\\s)(?!(?>[A-Za-z_][\\w.\\-]*+=[^\\s\"]++\\s++)*+[A-Za-z_][\\w.\\-]*+=\"\\s)[^\"]*+\"\\s++"
        "|(?![^\"]*+\"\\s)[A-Za-z_][\\w.\\-]*+=(?!\"[^\\s\"]*+\\s)\\S++\\s++"
        ")?+"
        ")++$"));
};

const FilterPatterns &patterns()
{
    static const FilterPatterns p;
    return p;
}

// Whether the placeholder expressions could match a value made only of ASCII, in lower case:
// false only when no alternative of either can, since each needs its opening character, its
// word or its letters somewhere in the value. Most values are settled here, the rest by the
// expressions themselves.
bool mayBePlaceholder(QStringView lower)
{
    static const std::vector<QString> words = [] {
        std::vector<QString> out;
        for (QString word : placeholderWords)
            out.push_back(word.remove(QLatin1Char('\\')));
        return out;
    }();
    struct ViewHash {
        std::size_t operator()(QStringView v) const { return qHash(v); }
    };
    static const std::unordered_set<QStringView, ViewHash> wordSet(words.begin(), words.end());
    static constexpr QStringView wholePrefixes[]
        = { u"secrets", u"env", u"vars", u"settings", u"config", u"process", u"os.", u"getenv" };
    static constexpr QStringView partWords[] = { u"example", u"placeholder", u"changeme", u"redacted", u"masked by",
        u"xxxx", u"****", u"...", u"your", u"insert", u"replace" };
    static const SecretScanner::CharTable marks = SecretScanner::table(u"${#%(<");
    static const SecretScanner::CharTable fillers = SecretScanner::table(u"*.-_#x ");
    static const SecretScanner::CharTable prefixHeads = [] {
        SecretScanner::CharTable out {};
        for (QStringView prefix : wholePrefixes)
            out[prefix.front().unicode()] = true;
        return out;
    }();

    // Which of the characters a-z, "*" and "." the value holds: a word missing one is not
    // searched for.
    auto letterMask = [](QStringView text) {
        std::uint32_t mask = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= u'a' && u <= u'z')
                mask |= std::uint32_t(1) << (u - u'a');
            else if (u == u'*')
                mask |= std::uint32_t(1) << 26;
            else if (u == u'.')
                mask |= std::uint32_t(1) << 27;
        }
        return mask;
    };
    static const std::vector<std::uint32_t> partMasks = [&] {
        std::vector<std::uint32_t> out;
        for (QStringView word : partWords)
            out.push_back(letterMask(word));
        return out;
    }();

    bool sameCharacter = lower.size() >= 3;
    bool allFillers = true;
    for (QChar c : lower) {
        // "$" may also match before a line break that ends the value: leave those to the expressions.
        if (c.unicode() >= 0x0a && c.unicode() <= 0x0d)
            return true;
        // The value is ASCII.
        if (marks[c.unicode()])
            return true;
        sameCharacter = sameCharacter && c == lower.front();
        allFillers = allFillers && fillers[c.unicode()];
    }
    if (sameCharacter || allFillers)
        return true;
    if (prefixHeads[lower.front().unicode()]) {
        for (QStringView prefix : wholePrefixes) {
            if (lower.startsWith(prefix))
                return true;
        }
    }
    const std::uint32_t present = letterMask(lower);
    for (std::size_t i = 0; i < std::size(partWords); ++i) {
        if ((partMasks[i] & ~present) == 0 && lower.contains(partWords[i]))
            return true;
    }
    return wordSet.contains(lower);
}

// Where the first placeholder mark (the literals of `placeholderPart`, in lower case) lies whole
// in `lower` at or after `from`, or -1: the same answer as the expression's search on text whose
// letters are lowered, in one pass over it. A value that runs to the end of a long line is read
// once, where the expression tries every alternative at every place and can reach its step limit.
qsizetype placeholderMarkAt(QStringView lower, qsizetype from)
{
    static const std::array<std::vector<QStringView>, 128> byFirst = [] {
        static constexpr QStringView marks[] = { u"${", u"{{", u"$(", u"#{", u"%(", u"example", u"placeholder",
            u"changeme", u"redacted", u"masked by ombrel", u"xxxx", u"****", u"...", u"your_", u"your-", u"<your",
            u"insert_", u"insert-", u"replace_me", u"replace-me", u"(secrets.", u"(env.", u"(vars.", u"(settings.",
            u"(config.", u"(process.env", u"(os.environ", u"(os.getenv" };
        std::array<std::vector<QStringView>, 128> out;
        for (QStringView mark : marks)
            out[mark.front().unicode()].push_back(mark);
        return out;
    }();
    static constexpr QStringView bullets = u"\u2022\u2022\u2022\u2022";
    const qsizetype n = lower.size();
    for (qsizetype i = std::max<qsizetype>(from, 0); i < n; ++i) {
        const char16_t c = lower[i].unicode();
        if (c == 0x2026)
            return i;
        if (c == 0x2022 && lower.mid(i).startsWith(bullets))
            return i;
        if (c >= 128)
            continue;
        for (QStringView mark : byFirst[c]) {
            if (lower.mid(i).startsWith(mark))
                return i;
        }
    }
    return -1;
}

// A safety net: the logfmt walk is linear, but a prefix is outside input.
constexpr int logfmtTimeLimit = 20;

bool isBlankOrBreak(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c.unicode() == 0x85
        || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.category() == QChar::Separator_Space;
}

QStringView trimmedAll(QStringView value)
{
    return trimmedBy(value, isBlankOrBreak);
}

char32_t codePointAt(QStringView text, qsizetype i, qsizetype *length)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *length = 1;
    return c.unicode();
}

bool isMark(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

} // namespace

bool SecretScanner::isPlaceholder(QStringView value)
{
    const QStringView t = trimmedBlanks(value);
    if (t.isEmpty())
        return true;
    if (std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 128; }))
        return isPlaceholderByExpressions(value);
    QVarLengthArray<char16_t, 512> buffer(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        buffer[i] = c >= u'A' && c <= u'Z' ? c + 32 : c;
    }
    return mayBePlaceholder(QStringView(buffer.data(), t.size())) && isPlaceholderByExpressions(value);
}

bool SecretScanner::isPlaceholderByExpressions(QStringView value)
{
    const QStringView t = trimmedBlanks(value);
    if (t.isEmpty())
        return true;
    const FilterPatterns &p = patterns();
    // A value made only of ASCII is matched in lower case by the plain forms, which is the same
    // and much faster than case-insensitive matching (a back-reference compares in any case too,
    // and lowering keeps it so).
    const bool ascii = std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 128; });
    if (ascii) {
        QString lower(t.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t c = t[i].unicode();
            lower[i] = QChar(c >= u'A' && c <= u'Z' ? c + 32 : c);
        }
        return foundAtStart(reusableMatcher(*p.placeholderWhole.lowered, lower)) || placeholderMarkAt(lower, 0) >= 0;
    }
    return foundAtStart(reusableMatcher(*p.placeholderWhole.anyCase, t))
        || found(reusableMatcher(*p.placeholderPart.anyCase, t));
}

bool SecretScanner::isPlaceholderTail(
    QStringView text, QStringView lowered, qsizetype v, qsizetype end, TailSearches &tails)
{
    const FilterPatterns &p = patterns();
    const QStringView value = text.mid(v, end - v);
    const QStringView lower = lowered.mid(v, end - v);
    const bool ascii = tails.nonAscii.next(v, end, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (text[i].unicode() >= 128)
                return i;
        }
        return qsizetype(-1);
    }) < 0;
    // The whole-value forms that read to the end of the value answer from their first and last
    // characters (a value without line breaks always reaches its end); the others stop early.
    const char16_t first = lower.front().unicode();
    if (first == u'$')
        return true;
    for (QStringView prefix : { u"secrets", u"env", u"vars", u"settings", u"config", u"process.env", u"os.environ",
             u"os.getenv", u"getenv(" }) {
        if (lower.startsWith(prefix))
            return true;
    }
    auto allFirst = [&] { return std::all_of(value.begin(), value.end(), [&](QChar c) { return c == value.front(); }); };
    if (first == u'<')
        return (value.size() >= 2 && value.back() == u'>') || (value.size() >= 3 && allFirst());
    if (first == u'{')
        return (value.size() >= 2 && value.back() == u'}') || (value.size() >= 3 && allFirst());
    // The lowered text reads a Kelvin sign or a long s as its letter; only characters that fold
    // to several letters need the expressions in any case.
    const bool foldsToSeveral = !ascii && tails.foldsToSeveral.next(v, end, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = text[i].unicode();
            if (NGrams::foldsToAscii(c) && !NGrams::asciiLetterFold(c))
                return i;
        }
        return qsizetype(-1);
    }) >= 0;
    // Longer than every placeholder word, a value can only be a whole placeholder as a run of one
    // character or of filler characters: the tails of a long run answer that from one reading.
    bool mayBeWhole = true;
    if (value.size() > 16 && !foldsToSeveral) {
        const bool oneCharacter = tails.sameCharacter.next(v + 1, end, [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                if (lowered[i] != lowered[i - 1])
                    return i;
            }
            return qsizetype(-1);
        }) < 0;
        const bool fillers = tails.nonFiller.next(v, end, [&](qsizetype from, qsizetype to) {
            static constexpr QStringView fillerCharacters = u"*\u2022.-_#x ";
            for (qsizetype i = from; i < to; ++i) {
                if (!fillerCharacters.contains(lowered[i]))
                    return i;
            }
            return qsizetype(-1);
        }) < 0;
        mayBeWhole = oneCharacter || fillers;
    }
    if (mayBeWhole
        && (ascii ? foundAtStart(reusableMatcher(*p.placeholderWhole.lowered, lower))
                  : foundAtStart(reusableMatcher(*p.placeholderWhole.anyCase, value))))
        return true;
    // A mark anywhere: the first one at or after the start of the tail.
    auto firstMark = [&](const IcuRegex &regex, QStringView in) {
        return [&regex, in](qsizetype from, qsizetype to) {
            IcuRegex::Matcher &matcher = reusableMatcher(regex, in.mid(from, to - from));
            const auto match = matcher.next();
            noteStop(matcher);
            return match ? from + match->start : qsizetype(-1);
        };
    };
    if (!foldsToSeveral) {
        return tails.placeholderLowered.next(
                   v, end, [&](qsizetype from, qsizetype to) { return placeholderMarkAt(lowered.left(to), from); })
            >= 0;
    }
    return tails.placeholderAnyCase.next(v, end, firstMark(*p.placeholderPart.anyCase, text)) >= 0;
}

bool SecretScanner::isTypeWord(QStringView value)
{
    return oneOf(typeWords, value);
}

bool SecretScanner::isCodeWord(QStringView value)
{
    return oneOf(codeWords, value);
}

bool SecretScanner::hasCodeShape(QStringView value)
{
    // "$" may also match before a line break that ends the value: leave those to the expression.
    if (std::any_of(value.begin(), value.end(), [](QChar c) {
            return (c.unicode() >= 0x0a && c.unicode() <= 0x0d) || c.unicode() == 0x85 || c.unicode() == 0x2028
                || c.unicode() == 0x2029;
        }))
        return hasCodeShapeByExpression(value);
    if (value.isEmpty())
        return false;
    return codeMarkAt(value, 0) >= 0 || hasCodeShapeEnds(value);
}

qsizetype SecretScanner::codeMarkAt(QStringView value, qsizetype from)
{
    // An opening bracket, "->" or "::".
    for (qsizetype i = from; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == u'(' || c == u'[' || c == u'<' || c == u'{')
            return i;
        if (i + 1 < value.size() && ((c == u'-' && value[i + 1] == u'>') || (c == u':' && value[i + 1] == u':')))
            return i;
    }
    return -1;
}

bool SecretScanner::hasCodeShapeEnds(QStringView value)
{
    // A first character "@&*!?"; a last "?!"; or a dotted identifier.
    if (value.isEmpty())
        return false;
    const char16_t first = value.front().unicode();
    const char16_t last = value.back().unicode();
    if (first == u'@' || first == u'&' || first == u'*' || first == u'!' || first == u'?' || last == u'?' || last == u'!')
        return true;
    // The whole value a dotted identifier: two or more parts joined by dots, each a letter or
    // "_" followed by word characters.
    int parts = 0;
    qsizetype i = 0;
    while (true) {
        if (i >= value.size())
            return false;
        const char16_t head = value[i].unicode();
        if (!((head >= u'a' && head <= u'z') || (head >= u'A' && head <= u'Z') || head == u'_'))
            return false;
        ++i;
        while (i < value.size() && value[i] != u'.') {
            char32_t c = value[i].unicode();
            qsizetype length = 1;
            if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(value[i], value[i + 1]);
                length = 2;
            }
            if (!isRegexWord(c))
                return false;
            i += length;
        }
        ++parts;
        if (i >= value.size())
            return parts >= 2;
        ++i; // the dot
    }
}

bool SecretScanner::hasCodeShapeByExpression(QStringView value)
{
    return found(reusableMatcher(patterns().codeShape, value));
}

bool SecretScanner::isConfigPrefix(QStringView prefix, QStringView separator)
{
    return isConfigPrefix(prefix, separator, [&] {
        if (!prefix.contains(u'='))
            return false;
        const QString spaced = prefix.toString() + QLatin1Char(' ');
        auto matcher = patterns().logfmtPrefix.matcher(spaced, logfmtTimeLimit);
        return found(matcher);
    });
}

bool SecretScanner::isConfigWordOrMark(QStringView prefix)
{
    if (oneOf(configWords, prefix))
        return true;
    if (prefix.endsWith(u'?') || prefix.endsWith(u'&') || prefix.endsWith(u'='))
        return true;
    if (prefix.endsWith(u'"') || prefix.endsWith(u'\''))
        return true;
    return prefix.endsWith(u"$env:");
}

bool SecretScanner::isListItemPrefix(QStringView prefix, QStringView separator)
{
    if (separator != u":")
        return false;
    if (prefix == u"-")
        return true;
    return !prefix.isEmpty()
        && std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c == u'-' || c == u' '; });
}

bool SecretScanner::isRegexSpace(char32_t c)
{
    if (c < 128)
        return c == u' ' || (c >= 0x09 && c <= 0x0d);
    static const icu::UnicodeSet set(icu::UnicodeString(u"[\\p{WhiteSpace}]"), status());
    return set.contains(UChar32(c));
}

bool SecretScanner::isRegexWord(char32_t c)
{
    if (c < 128)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    static const icu::UnicodeSet set(icu::UnicodeString(u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200c\\u200d]"), status());
    return set.contains(UChar32(c));
}

// The plain form of the logfmt expression, ^\s*(?:[A-Za-z_][\w.\-]*=(?:"[^"]*"|\S+)\s+)+$, read
// as a set of states over the text's code points: the two readings of a quoted value (to its
// closing quote, or as one word) are carried side by side, so no line costs more than one pass.
namespace {

enum LogfmtState : unsigned {
    leading = 1, // blanks before the first item
    name = 2, // in a name, after its first character
    valueStart = 4, // right after "="
    quoted = 8, // inside a quoted value
    closed = 16, // right after its closing quote
    word = 32, // in an unquoted value (a quote is part of it too)
    between = 64, // in the white space after an item
};

unsigned logfmtStep(unsigned states, char32_t c)
{
    const bool space = SecretScanner::isRegexSpace(c);
    const bool nameStart = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    unsigned next = 0;
    if (states & leading)
        next |= space ? unsigned(leading) : nameStart ? unsigned(name) : 0u;
    if (states & between)
        next |= space ? unsigned(between) : nameStart ? unsigned(name) : 0u;
    if (states & name) {
        if (c == u'=')
            next |= valueStart;
        else if (SecretScanner::isRegexWord(c) || c == u'.' || c == u'-')
            next |= name;
    }
    if (states & valueStart) {
        if (c == u'"')
            next |= quoted;
        if (!space)
            next |= word;
    }
    if (states & quoted)
        next |= c == u'"' ? closed : quoted;
    if ((states & closed) && space)
        next |= between;
    if (states & word)
        next |= space ? between : word;
    return next;
}

} // namespace

bool SecretScanner::LogfmtLine::itemsBefore(qsizetype lineStart, qsizetype at)
{
    if (lineStart != m_lineStart || at < m_at) {
        m_lineStart = lineStart;
        m_at = lineStart;
        m_states = leading;
    }
    while (m_at < at && m_states) {
        char32_t c = m_text[m_at].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && m_at + 1 < at && m_text[m_at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(m_text[m_at], m_text[m_at + 1]);
            length = 2;
        }
        m_states = logfmtStep(m_states, c);
        m_at += length;
    }
    if (m_at < at) // no state left: nothing further can match
        m_at = at;
    return (logfmtStep(m_states, U' ') & between) != 0;
}

bool SecretScanner::isAllowedRest(QStringView rest)
{
    const QStringView t = trimmedAll(rest);
    if (t.isEmpty())
        return true;
    const QChar first = t.front();
    if (first == u'#' || first == u'"' || first == u'\'' || first == u'`' || first == u'&')
        return true;
    if (t.startsWith(u"//") || t == u"\\")
        return true;
    qsizetype length = 0;
    const char32_t head = codePointAt(t, 0, &length);
    if (!QChar::isLetter(head) && head != U'_')
        return false;
    // The run of letters, numbers, "_", "." and "-" (a letter's combining marks belong to it).
    qsizetype i = 0;
    while (i < t.size()) {
        const char32_t c = codePointAt(t, i, &length);
        if (!(QChar::isLetter(c) || QChar::isNumber(c) || c == U'_' || c == U'.' || c == U'-' || (i > 0 && isMark(c))))
            break;
        i += length;
    }
    if (i >= t.size())
        return false;
    return t[i] == u'=';
}

bool SecretScanner::hasGeneratedDottedPart(QStringView value)
{
    // Any byte outside ASCII letters, digits, "_" and "." rules the value out, so UTF-16 units
    // stand for the bytes.
    if (value.size() < 18)
        return false;
    bool sawDot = false;
    bool generated = false;
    qsizetype partLength = 0;
    bool partDigit = false;
    bool partLetter = false;
    auto endPart = [&] {
        if (partLength >= 16 && partDigit && partLetter)
            generated = true;
        partLength = 0;
        partDigit = partLetter = false;
    };
    for (QChar qc : value) {
        const char16_t c = qc.unicode();
        if (c == u'.') {
            sawDot = true;
            endPart();
            continue;
        }
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!digit && !letter && c != u'_')
            return false;
        ++partLength;
        partDigit |= digit;
        partLetter |= letter;
    }
    endPart();
    return sawDot && generated;
}

bool SecretScanner::looksRandom(QStringView value)
{
    if (value.size() < 8)
        return false;
    if (value.contains(u' '))
        return false;
    bool lower = false, upper = false, digit = false;
    for (QChar qc : value) {
        const char16_t c = qc.unicode();
        lower |= c >= u'a' && c <= u'z';
        upper |= c >= u'A' && c <= u'Z';
        digit |= c >= u'0' && c <= u'9';
    }
    if (int(lower) + int(upper) + int(digit) < 2)
        return false;
    return characterCount(value) >= 8;
}

namespace {

// A run between slashes that reads as generated: both letter cases, and the class of character
// (lower, upper, digit, other) changing at least at every fourth step. An upper-case letter
// followed by lower case is no change, so that names written in camel case read as names.
bool isGeneratedRun(QStringView run)
{
    if (run.size() < 4)
        return false;
    auto kind = [](char16_t c) {
        if (c >= u'a' && c <= u'z')
            return 0;
        if (c >= u'A' && c <= u'Z')
            return 1;
        if (c >= u'0' && c <= u'9')
            return 2;
        return 3;
    };
    bool lower = false, upper = false;
    qsizetype changes = 0;
    for (qsizetype i = 0; i < run.size(); ++i) {
        const int k = kind(run[i].unicode());
        lower |= k == 0;
        upper |= k == 1;
        if (i > 0) {
            const int before = kind(run[i - 1].unicode());
            if (k != before && !(before == 1 && k == 0))
                ++changes;
        }
    }
    return lower && upper && changes * 4 >= run.size();
}

} // namespace

bool SecretScanner::looksLikePath(QStringView value)
{
    if (value.startsWith(u"~/") || value.startsWith(u"./") || value.startsWith(u"../"))
        return true;
    if (!value.startsWith(u'/'))
        return false;
    // Base64 holds "/" as a digit, so about one key in 64 begins with it (AWS secret keys among
    // them). Such a value is key material: of key length, only base64 characters, and read
    // between its slashes mostly generated runs, where a path reads as names.
    if (value.size() < 16 || value.size() > 1024)
        return true;
    qsizetype end = value.size();
    while (end > 0 && value[end - 1] == u'=')
        --end;
    qsizetype total = 0, generated = 0;
    qsizetype runStart = 1;
    for (qsizetype i = 1; i <= end; ++i) {
        if (i < end) {
            const char16_t c = value[i].unicode();
            const bool base64 = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || c == u'+' || c == u'/';
            if (!base64)
                return true;
            if (c != u'/')
                continue;
        }
        const QStringView run = value.mid(runStart, i - runStart);
        total += run.size();
        if (isGeneratedRun(run))
            generated += run.size();
        runStart = i + 1;
    }
    return generated * 3 < total * 2;
}

qsizetype SecretScanner::characterCount(QStringView value, qsizetype atMost)
{
    // User-perceived characters; plain ASCII without CR LF pairs has one per unit.
    const bool simple
        = std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 128 && c != u'\r'; });
    if (simple)
        return std::min(value.size(), atMost);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, value.toString());
    qsizetype count = 0;
    while (count < atMost && finder.toNextBoundary() != -1 && finder.position() > 0)
        ++count;
    return count;
}

bool SecretScanner::alreadyMasked(QStringView text)
{
    return text.contains(u"masked by Veilo") || text.contains(u"masked by Ombrel");
}

QStringView SecretScanner::unquote(QStringView value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

SecretScanner::Range SecretScanner::trim(Range range, QStringView text)
{
    if (range.length < 1)
        return range;
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = range.location;
    qsizetype end = range.end();
    while (start < end && blank(text[start]))
        ++start;
    if (start == end)
        return { end, 0 };
    while (end > start && blank(text[end - 1]))
        --end;
    return { start, end - start };
}
