// Passes 6, 7 and 8: command-line flags, Kubernetes secret manifests and name/value pairs.
#include "SecretScanner.h"

#include "NGrams.h"
#include "TextLines.h"

namespace {

using Kind = SecretScanner::Kind;

struct StructuredPatterns {
    const SecretScanner::AnyCase secretFlag = SecretScanner::compiledAnyCase(
        R"re(--?(password|passwd|pass|token|api-key|apikey|api_key|secret|client-secret|auth-token|access-token|private-key|key-password|db-password|admin-password|cookie)(?:=|[ \t]+)(['"]?)([^\s'"]+)\2)re");
    const IcuRegex &mysql = SecretScanner::compiled(R"re((?i)mysql)re");
    const IcuRegex &mysqlP = SecretScanner::compiled(R"re((?<=\s)-p(['"]?)([^\s'"]+)\1)re");
    const IcuRegex &userColonPassword
        = SecretScanner::compiled(R"re((?<![A-Za-z0-9_\-])(?:-u|--user)[ \t]+(['"]?)([^\s:'"]+):([^\s'"]+)\1)re");
    const IcuRegex &kindSecret = SecretScanner::compiled(R"re((?m)^\s*kind:\s*["']?Secret["']?\s*$)re");
    const IcuRegex &yamlNameValue = SecretScanner::compiled(
        R"re((?m)^[ \t]*-?[ \t]*name:[ \t]*["']?([A-Za-z0-9_.\-]+)["']?[ \t]*\r?\n[ \t]*value:[ \t]*(\S.*)$)re");
    // Up to the opening quote of the value, which is read by hand: the engine keeps a saved state
    // for every character of a repeat, and a value of a few hundred thousand characters (an
    // embedded bundle) would run it out of room before the value's end.
    const IcuRegex &jsonNameValueHead
        = SecretScanner::compiled(R"re("name"\s*:\s*"([A-Za-z0-9_.\-]+)"\s*,\s*"value"\s*:\s*")re");
};

const StructuredPatterns &patterns()
{
    static const StructuredPatterns p;
    return p;
}

constexpr const char *optionWords[] = { "pass", "token", "key", "secret", "cookie" };

// A secret option is a hyphen, maybe a second one, and a name starting with one of these letters:
// a match starts at a hyphen followed by one of them, or one unit before (the first of two).
const SecretScanner::Starts &optionStarts()
{
    static const SecretScanner::Starts starts = [] {
        SecretScanner::Starts out;
        for (const char *lead : { "-p", "-t", "-a", "-s", "-c", "-k", "-d" })
            out.literals.push_back(QString::fromLatin1(lead));
        out.foldCase = true;
        out.backMin = 0;
        out.backMax = 1;
        return out;
    }();
    return starts;
}

Kind flagKind(QStringView option)
{
    const QString name = option.toString().toLower();
    if (name.contains(u"pass"))
        return Kind::password;
    if (name.contains(u"cookie"))
        return Kind::cookie;
    if (name.contains(u"key"))
        return Kind::apiKey;
    if (name.contains(u"secret"))
        return Kind::secret;
    return Kind::token;
}

// A value and what is left of it before a " #" comment.
QStringView beforeComment(QStringView value)
{
    const qsizetype comment = value.indexOf(u" #");
    return comment < 0 ? value : value.left(comment);
}

// Words of a sentence that follow an option's name when prose speaks of the option ("Using
// --password via the CLI is insecure", "pass --token to the command"): never its value. A value
// that is one of them, maybe with the sentence's punctuation after it, is not a secret.
bool isProseWord(QStringView value)
{
    static constexpr QStringView words[] = { u"a", u"an", u"the", u"to", u"via", u"is", u"are", u"was", u"be",
        u"or", u"and", u"nor", u"with", u"without", u"for", u"in", u"on", u"of", u"at", u"as", u"by", u"from",
        u"into", u"flag", u"flags", u"option", u"options", u"argument", u"arguments", u"parameter", u"parameters",
        u"switch", u"instead", u"when", u"if", u"it", u"its", u"this", u"that", u"these", u"those", u"which",
        u"will", u"can", u"cannot", u"could", u"must", u"should", u"may", u"might", u"does", u"do", u"not", u"only",
        u"then", u"so", u"but", u"also", u"now", u"here", u"there", u"has", u"have", u"had", u"isn", u"doesn",
        u"takes", u"accepts", u"expects", u"sets", u"set", u"uses", u"use", u"gives", u"passes", u"like", u"than" };
    qsizetype end = value.size();
    while (end > 0 && QStringView(u".,;:!?)").contains(value[end - 1]))
        --end;
    const QStringView word = value.left(end);
    if (word.isEmpty() || word.size() > 10)
        return false;
    for (QChar c : word) {
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z'))
            return false;
    }
    return std::any_of(std::begin(words), std::end(words),
        [&](QStringView w) { return w.compare(word, Qt::CaseInsensitive) == 0; });
}

bool isSecretKindLine(QStringView trimmed)
{
    return trimmed == u"kind: Secret" || trimmed == u"kind: \"Secret\"" || trimmed == u"kind: 'Secret'";
}

} // namespace

void SecretScanner::cliFlags(QStringView text, Claims &claims)
{
    const StructuredPatterns &p = patterns();
    const CharTable &word = sharedTable(wordChars);
    const NGrams &grams = claims.grams();

    // Every option name holds one of these words.
    const NGrams &folded = claims.foldedGrams();
    const bool mayHaveOption = std::any_of(std::begin(optionWords), std::end(optionWords),
        [&](const char *word) { return folded.mayContain(QByteArray(word)); });
    if (mayHaveOption) {
        eachFrom(p.secretFlag, text, claims, optionStarts(), [&](const IcuRegex::Match &m) {
            if (preceded(m.start, text, word))
                return;
            if (!m.hasGroup(3) || !m.hasGroup(1))
                return;
            const QStringView value = m.captured(text, 3);
            if (value.startsWith(u'-') || isPlaceholder(value))
                return;
            // Prose speaking of the option, not a command giving it a value. A value after "=" or
            // in quotes is given on purpose.
            const bool spaced = text[m.groupEnd(1)] != u'=';
            const bool quoted = m.hasGroup(2) && m.groupEnd(2) > m.groupStart(2);
            if (spaced && !quoted && isProseWord(value))
                return;
            const Kind kind = flagKind(m.captured(text, 1));
            claims.claim({ m.groupStart(3), value.size() }, kind, bullets(), label(kind));
        });
    }

    // The two client names the line test accepts, in any case.
    const bool namesClient = claims.foldSensitive()
        ? found(p.mysql, text) || text.contains(u"mariadb", Qt::CaseInsensitive)
        : claims.folded().find(u"mysql", 0) >= 0 || claims.folded().find(u"mariadb", 0) >= 0;
    if (namesClient) {
        // The answer for the lines last asked about: a long line of glued options is read once,
        // not once per option.
        std::pair<qsizetype, qsizetype> askedLines { -1, -1 };
        bool askedNamesClient = false;
        eachFrom(p.mysqlP, text, claims, { { QStringLiteral("-p") } }, [&](const IcuRegex::Match &m) {
            if (!m.hasGroup(2))
                return;
            const auto lines = claims.lines().lineRange(m.groupStart(2), m.groupEnd(2) - m.groupStart(2));
            if (lines != askedLines) {
                askedLines = lines;
                const QString line = text.mid(lines.first, lines.second - lines.first).toString().toLower();
                askedNamesClient = line.contains(u"mysql") || line.contains(u"mariadb");
            }
            if (!askedNamesClient)
                return;
            const QStringView value = m.captured(text, 2);
            if (isPlaceholder(value))
                return;
            claims.claim({ m.groupStart(2), value.size() }, Kind::password, bullets(), label(Kind::password));
        });
    }

    if (grams.mayContain(QByteArrayLiteral("-u"))) {
        eachFrom(p.userColonPassword, text, claims, { { QStringLiteral("-u") }, false, 0, 1 },
            [&](const IcuRegex::Match &m) {
                if (!m.hasGroup(3))
                    return;
                const QStringView value = m.captured(text, 3);
                if (isPlaceholder(value))
                    return;
                claims.claim({ m.groupStart(3), value.size() }, Kind::password, bullets(), label(Kind::password));
            });
    }
}

void SecretScanner::kubernetesSecrets(QStringView text, Claims &claims)
{
    const Claims::Haystack plain = claims.plain();
    if (plain.find(u"kind:", 0) < 0 || plain.find(u"Secret", 0) < 0 || !found(patterns().kindSecret, text))
        return;

    // Documents, split at lines that begin with "---" (which belong to none).
    std::vector<std::vector<TextLines::Line>> documents(1);
    for (const TextLines::Line &line : claims.lines().lines()) {
        if (text.mid(line.start, line.contentEnd - line.start).startsWith(u"---"))
            documents.emplace_back();
        else
            documents.back().push_back(line);
    }

    const QString kindLabel = label(Kind::kubernetesSecret);
    for (const auto &document : documents) {
        const bool isSecret = std::any_of(document.begin(), document.end(), [&](const TextLines::Line &line) {
            return isSecretKindLine(trimmedBlanks(text.mid(line.start, line.contentEnd - line.start)));
        });
        if (!isSecret)
            continue;

        bool inData = false;
        qsizetype dataIndent = 0;
        bool inBlock = false;
        qsizetype blockIndent = 0;
        for (const TextLines::Line &line : document) {
            const QStringView lineText = text.mid(line.start, line.contentEnd - line.start);
            qsizetype indent = 0;
            while (indent < lineText.size() && lineText[indent] == u' ')
                ++indent;
            const QStringView t = trimmedBlanks(lineText);
            if (t.isEmpty() || t.startsWith(u'#'))
                continue;

            if (inBlock) {
                if (indent > blockIndent) {
                    if (!isPlaceholder(t))
                        claims.claim({ line.start + indent, lineText.size() - indent }, Kind::kubernetesSecret,
                            bullets(), kindLabel);
                    continue;
                }
                inBlock = false;
                blockIndent = 0;
            }
            if (inData && indent <= dataIndent) {
                inData = false;
                dataIndent = 0;
            }
            if (!inData) {
                if (t == u"data:" || t == u"stringData:") {
                    inData = true;
                    dataIndent = indent;
                }
                continue;
            }

            // An entry of the section: "key: value".
            qsizetype separator = t.indexOf(u": ");
            qsizetype separatorLength = 2;
            if (separator < 0) {
                if (!t.endsWith(u':'))
                    continue;
                separator = t.lastIndexOf(u':');
                separatorLength = 1;
            }
            QStringView v = trimmedBlanks(t.mid(separator + separatorLength));
            if (v.startsWith(u'|') || v.startsWith(u'>')) {
                inBlock = true;
                blockIndent = indent;
                continue;
            }
            v = beforeComment(v);
            const QStringView u = unquote(v);
            if (u.isEmpty() || isPlaceholder(u))
                continue;
            // The value is looked for after the key's separator, never inside the key itself.
            const qsizetype valueFrom = (t.data() - lineText.data()) + separator + separatorLength;
            const qsizetype found = lineText.indexOf(u, valueFrom);
            if (found < 0)
                continue;
            claims.claim({ line.start + found, u.size() }, Kind::kubernetesSecret, bullets(), kindLabel);
        }
    }
}

void SecretScanner::envNameValuePairs(QStringView text, Claims &claims)
{
    const StructuredPatterns &p = patterns();
    const NGrams &grams = claims.grams();
    auto pair = [&](const IcuRegex::Match &m) {
        if (!m.hasGroup(1) || !m.hasGroup(2))
            return;
        const std::optional<Kind> kind = sensitiveKind(m.captured(text, 1));
        if (!kind)
            return;
        const QStringView v = beforeComment(m.captured(text, 2));
        const QStringView t = trimmedBlanks(v);
        const QStringView u = unquote(t);
        if (u.isEmpty() || isPlaceholder(u))
            return;
        // The claim starts where the trimmed value starts, so a value with leading blanks is
        // masked whole.
        qsizetype start = m.groupStart(2) + (t.data() - v.data());
        qsizetype n = t.size();
        if (u.size() != t.size()) {
            start += 1;
            n -= 2;
        }
        if (n < 1)
            return;
        claims.claim({ start, n }, *kind, bullets(), label(*kind));
    };
    if (grams.mayContain(QByteArrayLiteral("name:")) && grams.mayContain(QByteArrayLiteral("value:")))
        each(p.yamlNameValue, text, pair);
    if (grams.mayContain(QByteArrayLiteral("\"name\"")) && grams.mayContain(QByteArrayLiteral("\"value\"")))
    {
        // The value of a JSON string: up to its closing quote, escapes taken whole, never past the
        // end of its line (-1: it does not close).
        auto jsonStringEnd = [&](qsizetype from) {
            for (qsizetype i = from; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                if (c == u'"')
                    return i;
                if (c == u'\r' || c == u'\n')
                    return qsizetype(-1);
                if (c == u'\\') {
                    const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : u'\n';
                    if (next == u'\r' || next == u'\n' || next == 0x85 || next == 0x2028 || next == 0x2029)
                        return qsizetype(-1);
                    ++i;
                }
            }
            return qsizetype(-1);
        };
        qsizetype pairEnd = 0; // a pair does not start inside the one before
        eachFrom(p.jsonNameValueHead, text, claims, { { QStringLiteral("\"name\"") } },
            [&](const IcuRegex::Match &head) {
                if (head.start < pairEnd)
                    return;
                const qsizetype valueEnd = jsonStringEnd(head.end);
                if (valueEnd < 0)
                    return;
                IcuRegex::Match m = head;
                m.end = valueEnd + 1;
                m.groups.resize(2);
                m.groups[1] = { head.end, valueEnd };
                pairEnd = m.end;
                pair(m);
            });
    }
}
