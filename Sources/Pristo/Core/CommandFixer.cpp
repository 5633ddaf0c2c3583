#include "CommandFixer.h"

#include "Graphemes.h"
#include "IcuRegex.h"
#include "PlainText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr char16_t enDash = 0x2013;
constexpr char16_t emDash = 0x2014;
constexpr char16_t ellipsis = 0x2026;

// The character as its one code unit, or 0 when it is more than one.
char16_t single(QStringView character)
{
    return character.size() == 1 ? character[0].unicode() : 0;
}

QStringView firstWord(QStringView line)
{
    const Graphemes characters(line);
    qsizetype start = 0;
    for (qsizetype pos = 0; pos < line.size();) {
        const qsizetype end = characters.next(pos);
        const char16_t c = single(line.mid(pos, end - pos));
        if (c == u' ' || c == 0x00A0) {
            if (pos > start)
                return line.mid(start, pos - start);
            start = end;
        }
        pos = end;
    }
    return line.mid(start);
}

enum class Quote { None, Single, Double, TypographicSingle, TypographicDouble };

Quote quoteOf(char16_t unit)
{
    if (unit == u'\'')
        return Quote::Single;
    if (unit == u'"')
        return Quote::Double;
    const auto straight = CommandFixer::quotes().constFind(unit);
    if (straight == CommandFixer::quotes().constEnd())
        return Quote::None;
    return *straight == u'"' ? Quote::TypographicDouble : Quote::TypographicSingle;
}

// A straight quote ends only at the same straight quote, so the typographic quotes of prose inside
// a quoted string stay inside it; a typographic quote ends at its own kind or the straight one.
bool closes(Quote open, Quote quote)
{
    switch (open) {
    case Quote::Single:
    case Quote::Double:
        return quote == open;
    case Quote::TypographicSingle:
        return quote == Quote::TypographicSingle || quote == Quote::Single;
    case Quote::TypographicDouble:
        return quote == Quote::TypographicDouble || quote == Quote::Double;
    case Quote::None:
        break;
    }
    return false;
}

// Zero width space and byte order mark: spaces no one types, gone inside quotes too.
bool isInvisibleSpace(char16_t unit)
{
    return unit == 0x200B || unit == 0xFEFF;
}

// Whether the typographic quote at `pos`, inside quotes of the kind `around`, becomes straight:
// only where the straight quote is text to the shell and does not end the quoted text. Inside
// single quotes that is a double quote (JSON's quotes in curl's data, the quotes of a command
// for "sh -c"); inside double quotes a single quote that is no apostrophe in a word ("it’s"
// stays), and a double quote the copy already escaped with a backslash.
bool straightensInside(QStringView text, const Graphemes &characters, qsizetype previousStart, qsizetype pos,
                       char16_t around)
{
    const char16_t unit = single(characters.at(pos));
    const auto straight = CommandFixer::quotes().constFind(unit);
    if (straight == CommandFixer::quotes().constEnd())
        return false;
    if (around == u'\'')
        return *straight == u'"';
    if (*straight == u'"') {
        qsizetype backslashes = 0;
        while (pos - backslashes > 0 && text[pos - backslashes - 1] == u'\\')
            ++backslashes;
        return backslashes % 2 == 1;
    }
    const qsizetype end = characters.next(pos);
    const bool letterBefore = previousStart >= 0 && PlainText::isLetter(characters.at(previousStart));
    const bool letterAfter = end < text.size() && PlainText::isLetter(characters.at(end));
    return !(letterBefore && letterAfter);
}

} // namespace

const QSet<QString> &CommandFixer::commands()
{
    static const QSet<QString> words = [] {
        const char *const list[] = {
            "git", "gh", "npm", "npx", "pnpm", "yarn", "bun", "bunx", "deno", "node", "brew", "curl", "wget", "cd",
            "ls", "export", "python", "python3", "pip", "pip3", "pipx", "uv", "uvx", "poetry", "docker", "kubectl",
            "helm", "ssh", "scp", "rsync", "sudo", "make", "swift", "xcrun", "xcodebuild", "cargo", "rustup", "go",
            "java", "mvn", "gradle", "ruby", "gem", "bundle", "rails", "php", "composer", "defaults", "open", "echo",
            "cat", "grep", "rg", "find", "sed", "awk", "rm", "mv", "cp", "mkdir", "touch", "chmod", "chown", "ln",
            "tar", "unzip", "gcloud", "firebase", "aws", "az", "terraform", "vercel", "netlify", "wrangler",
            "supabase", "claude", "codex", "gemini", "aider", "psql", "mysql", "sqlite3", "redis-cli", "jq", "env",
            "source", "launchctl", "killall", "pkill", "kill", "ps", "lsof", "codesign", "security", "hdiutil",
            "diskutil", "networksetup", "pmset", "softwareupdate", "mas", "code", "cursor", "zed", "vim", "nvim",
            "nano", "tmux", "set", "alias", "eval", "bash", "sh", "zsh", "fish", "pod", "flutter", "dart", "dotnet",
            "ollama",
        };
        QSet<QString> set;
        for (const char *word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

const QHash<char16_t, char16_t> &CommandFixer::quotes()
{
    static const QHash<char16_t, char16_t> table{
        {0x201C, u'"'}, {0x201D, u'"'}, {0x201E, u'"'}, {0x201F, u'"'}, {0x2033, u'"'}, {0x00AB, u'"'},
        {0x00BB, u'"'}, {0x2018, u'\''}, {0x2019, u'\''}, {0x201A, u'\''}, {0x201B, u'\''}, {0x2032, u'\''},
    };
    return table;
}

const QSet<char16_t> &CommandFixer::spaces()
{
    static const QSet<char16_t> set{0x00A0, 0x202F, 0x2007, 0x2009, 0x200A};
    return set;
}

const QSet<char32_t> &CommandFixer::invisible()
{
    static const QSet<char32_t> set{0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0x00AD};
    return set;
}

// A quote with no partner after it is an apostrophe or a stray mark and quotes nothing. A backslash
// outside quotes, or inside double quotes, takes the next character as it is. Invisible characters
// count for nothing here, so the quotes pair up alike before and after they are removed. Each kind
// of quote is searched to the end at most once, so the scan stays linear.
std::vector<char16_t> CommandFixer::enclosingQuotes(QStringView text)
{
    // Past a backslash and the unit it escapes.
    const auto escaped = [&](qsizetype backslash) {
        qsizetype pos = backslash + 1;
        while (pos < text.size() && invisible().contains(text[pos].unicode()))
            ++pos;
        return pos + 1;
    };
    std::vector<char16_t> around(size_t(text.size()), 0);
    std::array<bool, 5> unpaired{}; // no partner of this kind anywhere after a quote seen earlier
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text[pos] == u'\\') {
            pos = escaped(pos);
            continue;
        }
        const Quote open = quoteOf(text[pos].unicode());
        if (open == Quote::None || unpaired[size_t(open)]) {
            ++pos;
            continue;
        }
        const bool escapes = open == Quote::Double || open == Quote::TypographicDouble;
        qsizetype close = pos + 1;
        while (close < text.size() && !closes(open, quoteOf(text[close].unicode())))
            close = escapes && text[close] == u'\\' ? escaped(close) : close + 1;
        if (close >= text.size()) {
            unpaired[size_t(open)] = true;
            ++pos;
            continue;
        }
        std::fill(around.begin() + pos + 1, around.begin() + close, escapes ? u'"' : u'\'');
        pos = close + 1;
    }
    return around;
}

std::vector<bool> CommandFixer::quotedUnits(QStringView text)
{
    const std::vector<char16_t> around = enclosingQuotes(text);
    return std::vector<bool>(around.begin(), around.end());
}

qsizetype CommandFixer::promptLength(QStringView line)
{
    const qsizetype spaces = PlainText::leadingSpaces(line);
    const QStringView rest = line.mid(spaces);
    if (Graphemes::startsWith(rest, u"$ ") || Graphemes::startsWith(rest, u"% "))
        return spaces + 2;
    return 0;
}

std::optional<CommandFixer::Result> CommandFixer::fix(const QString &text) const
{
    if (text.isEmpty() || (text.size() > 4000 && Graphemes::count(text) > 4000))
        return std::nullopt;

    // Invisible characters go first, as code points (all of them are single code units). Inside
    // quotes only the spaces among them go: a joiner inside an emoji or a soft hyphen in a word
    // is the user's own, a zero width space or a byte order mark breaks the JSON or the name it
    // stands in.
    const std::vector<bool> quotedInCopy = quotedUnits(text);
    QString visible;
    visible.reserve(text.size());
    qsizetype invisibleCount = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (invisible().contains(unit) && (!quotedInCopy[size_t(i)] || isInvisibleSpace(unit)))
            ++invisibleCount;
        else
            visible += text[i];
    }
    visible.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = visible.split(u'\n');

    std::vector<qsizetype> nonEmpty;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!PlainText::isBlank(lines[i]))
            nonEmpty.push_back(i);
    }
    if (nonEmpty.empty() || nonEmpty.size() > 30)
        return std::nullopt;

    // A non-empty line starts a command unless the one before it ends in a continuation backslash.
    std::vector<qsizetype> starts{nonEmpty.front()};
    for (size_t k = 1; k < nonEmpty.size(); ++k) {
        if (!Graphemes::endsWith(PlainText::trimmed(lines[nonEmpty[k - 1]]), u"\\"))
            starts.push_back(nonEmpty[k]);
    }

    qsizetype prompts = 0;
    if (std::all_of(starts.begin(), starts.end(), [&](qsizetype i) { return promptLength(lines[i]) > 0; })) {
        for (qsizetype i : starts)
            lines[i].remove(0, promptLength(lines[i])); // spaces, "$" or "%" and a space: one unit each
        prompts = qsizetype(starts.size());
    }

    if (prompts == 0) {
        // The prompts are proof enough; otherwise the first word must name a command.
        static const IcuRegex assignment(QStringLiteral("^[A-Z_][A-Z0-9_]*="));
        const QStringView word = firstWord(PlainText::trimmed(lines[nonEmpty.front()]));
        if (!commands().contains(word.toString()) && !Graphemes::startsWith(word, u"./")
            && !assignment.contains(word))
            return std::nullopt;
    }

    const QString joined = lines.join(u'\n');
    const std::vector<char16_t> quoted = enclosingQuotes(joined);
    const Graphemes characters(joined);
    QString out;
    out.reserve(joined.size());
    qsizetype quoteCount = 0;
    qsizetype dashCount = 0;
    qsizetype spaceCount = 0;
    qsizetype ellipsisCount = 0;
    qsizetype previousStart = -1;
    for (qsizetype pos = 0; pos < joined.size();) {
        const qsizetype end = characters.next(pos);
        const QStringView character = QStringView(joined).mid(pos, end - pos);
        const char16_t unit = single(character);
        if (const char16_t around = quoted[size_t(pos)]) {
            // Prose punctuation stays; what the shell or JSON cannot take is mended.
            if (spaces().contains(unit)) {
                out += u' ';
                ++spaceCount;
            } else if (straightensInside(joined, characters, previousStart, pos, around)) {
                out += QChar(quotes().value(unit));
                ++quoteCount;
            } else {
                out += character;
            }
        } else if (quotes().contains(unit)) {
            out += QChar(quotes().value(unit));
            ++quoteCount;
        } else if (unit == enDash || unit == emDash) {
            // A dash after a space (or at the start) and before a letter stood for "--".
            const bool afterSpace = previousStart < 0 || single(QStringView(joined).mid(previousStart, pos - previousStart)) == u' ';
            const bool beforeLetter = end < joined.size() && PlainText::isLetter(characters.at(end));
            out += afterSpace && beforeLetter ? QStringLiteral("--") : QStringLiteral("-");
            ++dashCount;
        } else if (spaces().contains(unit)) {
            out += u' ';
            ++spaceCount;
        } else if (unit == ellipsis) {
            out += QStringLiteral("...");
            ++ellipsisCount;
        } else {
            out += character;
        }
        previousStart = pos;
        pos = end;
    }

    const qsizetype replaced = invisibleCount + spaceCount;
    QStringList parts;
    if (prompts > 0)
        parts << QStringLiteral("Removed ") + PlainText::countPhrase(prompts, u"prompt", u"prompts");
    if (quoteCount > 0)
        parts << QStringLiteral("Straightened ") + PlainText::countPhrase(quoteCount, u"curly quote", u"curly quotes");
    if (dashCount > 0)
        parts << QStringLiteral("Fixed ") + PlainText::countPhrase(dashCount, u"dash", u"dashes");
    if (ellipsisCount > 0)
        parts << QStringLiteral("Fixed ") + PlainText::countPhrase(ellipsisCount, u"ellipsis", u"ellipses");
    if (replaced > 0)
        parts << QStringLiteral("Replaced ")
                + PlainText::countPhrase(replaced, u"invisible character", u"invisible characters");

    if (parts.isEmpty() || out == text)
        return std::nullopt;
    return Result{std::move(out), std::move(parts)};
}
