/*
 * Flattening takes two passes over the lines of a text. The first gathers signs of Markdown and
 * gives up at the first line that looks like code outside a fence; the second drops fences and
 * rules, strips marks at line starts and hands the rest of each line to the inline rewriting. The
 * lines are then joined, spare empty lines and outer line breaks go, and em dashes are replaced if
 * asked for. The sentences describing the changes draw on counts from both passes, and a text
 * without such a sentence is returned as nothing. The compiled patterns are shared by all calls.
 */
#include "MarkdownFlattener.h"

#include "Graphemes.h"
#include "IcuRegex.h"
#include "PlainText.h"

#include <vector>

namespace {

constexpr QStringView fence = u"```";

// Every pattern of the flattener, compiled once (ICU syntax, no options: "^" and "$" anchor at the
// ends of the text searched).
struct Patterns
{
    // Links: "[text](http(s)://address)". Written the plain way, the pattern tries again from every
    // "[" of a text that has no closing "]" (or whose address never closes), scanning to the end of
    // the line each time: quadratic on "[[[[...". This form finds the same links but, where there
    // is no link, swallows the stretch in which no later "[" could start one, so every character is
    // read a bounded number of times. Only matches with an address (group 2) are links.
    //  - the text is possessive: it cannot hold "]", so giving characters back never helps;
    //  - no link: the text and, when "](http(s)://" follows, the address up to its last "]" (a "["
    //    before that "]" would end its text there and meet the same unclosed address).
    IcuRegex link{QStringLiteral(R"(\[([^\]\n]++)(?:\]\((https?://[^)\s]++)\)|\]\(https?://[^)\s]*\])?)")};
    // The text between the marks cannot hold a star, so "**a *b* c**" is no match here.
    IcuRegex bold{QStringLiteral(R"(\*\*([^*\n]+?)\*\*)")};
    IcuRegex underscoreBold{QStringLiteral(R"(__([^_\n]+?)__)")};
    // The stars must touch the text inside and must not touch a word character or another star
    // outside. That keeps "2*3*4" and "a * b * c" as they are.
    IcuRegex italic{QStringLiteral(R"((?<![\w*])\*(?=\S)([^*\n]+?)(?<=\S)\*(?![\w*]))")};
    IcuRegex codeSpan{QStringLiteral(R"(`([^`\n]+)`)")};
    // Both bold forms in one pattern without groups, used for counting only.
    IcuRegex boldRun{QStringLiteral(R"(\*\*[^*\n]+?\*\*|__[^_\n]+?__)")};
    // This and the list sign are tested on trimmed lines and want text after the mark, so a lone
    // "#" or "-" is no sign of Markdown.
    IcuRegex headingSign{QStringLiteral(R"(^#{1,6} \S)")};
    IcuRegex listSign{QStringLiteral(R"(^[-*+] \S)")};
    // Three or more of one and the same mark and nothing else: "----" matches, "-*-" does not.
    IcuRegex rule{QStringLiteral(R"(^(-{3,}|\*{3,}|_{3,})$)")};
    IcuRegex heading{QStringLiteral(R"(^\s*#{1,6} )")};
    // Group 1 keeps the indent, so nested items stay nested. The lookahead demands item text
    // without making it part of the match, which is replaced whole.
    IcuRegex bullet{QStringLiteral(R"(^(\s*)[-*+] (?=\S))")};
    IcuRegex quote{QStringLiteral(R"(^\s*> ?)")};
    // A name, one space, an operator and another space: "a.b[0] += 1" matches, "x == 1" does not,
    // as the first "=" must be followed by a space.
    IcuRegex assignment{QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_.\[\]]* (=|\+=|-=|:=) )")};
};

const Patterns &patterns()
{
    // Built on the first call; the language makes this initialization run once even with several
    // threads.
    static const Patterns compiled;
    return compiled;
}

bool isRule(QStringView trimmed)
{
    // The test of the first character spares most lines the regular expression.
    return !trimmed.isEmpty() && QStringView(u"-*_").contains(trimmed[0]) && patterns().rule.contains(trimmed);
}

qsizetype countMatches(const IcuRegex &regex, QStringView text)
{
    qsizetype count = 0;
    auto matcher = regex.matcher(text);
    while (matcher.next())
        ++count;
    return count;
}

qsizetype countLinks(QStringView text)
{
    qsizetype count = 0;
    auto matcher = patterns().link.matcher(text);
    while (const auto match = matcher.next()) {
        // A match without an address is only a stretch the pattern skipped, such as "[x]" in a
        // task list, and must not count.
        if (match->hasGroup(2))
            ++count;
    }
    return count;
}

// Leaves at most one empty line anywhere: runs of three or more line feeds become two.
QString collapseEmptyLines(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype feeds = 0;
    for (QChar c : text) {
        // Any other character resets the run: "a\n\n\n\nb" becomes "a\n\nb", but a line holding
        // only a space breaks the run and stays.
        feeds = c == u'\n' ? feeds + 1 : 0;
        if (feeds <= 2)
            out += c;
    }
    return out;
}

} // namespace

const QSet<QString> &MarkdownFlattener::browsers()
{
    static const QSet<QString> ids{
        QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("company.thebrowser.dia"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("com.operasoftware.Opera"),
        QStringLiteral("com.openai.atlas"),
        // The same browsers as this desktop names them, and the ones native to it.
        QStringLiteral("google-chrome"),
        QStringLiteral("firefox"),
        QStringLiteral("firefox-esr"),
        QStringLiteral("microsoft-edge"),
        QStringLiteral("com.microsoft.Edge"),
        QStringLiteral("brave-browser"),
        QStringLiteral("vivaldi-stable"),
        QStringLiteral("opera"),
        QStringLiteral("com.opera.Opera"),
        QStringLiteral("chromium"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("org.gnome.Epiphany"),
        QStringLiteral("org.kde.falkon"),
    };
    return ids;
}

const QStringList &MarkdownFlattener::codeStarts()
{
    // The space at the end of the keywords makes them match whole words, so a line starting with
    // "letter" is not taken for "let ".
    static const QStringList starts{
        QStringLiteral("def "),     QStringLiteral("class "),   QStringLiteral("import "),  QStringLiteral("from "),
        QStringLiteral("const "),   QStringLiteral("let "),     QStringLiteral("var "),     QStringLiteral("function "),
        QStringLiteral("return "),  QStringLiteral("#include"), QStringLiteral("#!/"),      QStringLiteral("package "),
        QStringLiteral("func "),    QStringLiteral("public "),  QStringLiteral("private "), QStringLiteral("async "),
        QStringLiteral("await "),   QStringLiteral("fn "),      QStringLiteral("elif "),    QStringLiteral("struct "),
        QStringLiteral("enum "),    QStringLiteral("export "),  QStringLiteral("SELECT "),  QStringLiteral("@"),
    };
    return starts;
}

QString MarkdownFlattener::replace(const IcuRegex &pattern, QStringView text,
                                   const std::function<QString(const QStringList &)> &transform)
{
    return pattern.replaceAll(text, [&](const IcuRegex::Match &match) {
        QStringList groups;
        groups.reserve(qsizetype(match.groups.size()) + 1);
        // The match's own list leaves out group 0, hence one entry more than its size and the
        // "<=". A transform can therefore index the list by group number.
        for (int group = 0; group <= int(match.groups.size()); ++group)
            groups << match.captured(text, group).toString();
        return transform(groups);
    });
}

// Expects a trimmed line: an indent would hide the starts, and a trailing space the ends, that are
// compared here.
bool MarkdownFlattener::looksLikeCode(QStringView line)
{
    if (line.isEmpty())
        return false;
    // A closing brace counts only as the whole line, so prose that ends in "}" is not code by this
    // test.
    if (Graphemes::endsWith(line, u";") || Graphemes::endsWith(line, u"{") || line == u"}"
        || Graphemes::endsWith(line, u"=>"))
        return true;
    for (const QString &start : codeStarts()) {
        if (Graphemes::startsWith(line, start))
            return true;
    }
    const QChar first = line[0];
    const bool identifierStart = first.isLetter() || first == u'_';
    // All four operators of the pattern end in "= ", so a line without it can skip the pattern.
    // Its names start with an ASCII letter or underscore, which the other two tests check
    // beforehand.
    return identifierStart && first.unicode() < 0x80 && line.contains(QLatin1String("= "))
        && patterns().assignment.contains(line);
}

// Bold has to go before italic. In "***x***" the bold pattern takes the inner pairs and leaves
// "*x*", which the italic pattern then reduces to "x"; the other way round italic would find
// nothing, as its stars may not touch other stars, and "*x*" would remain.
QString MarkdownFlattener::inlineMarks(QStringView line)
{
    // Each pattern runs only where its first mark occurs at all (a matcher per line is not free).
    const auto firstGroup = [](const QStringList &groups) { return groups[1]; };
    QString out = line.toString();
    if (out.contains(u'['))
        out = replace(patterns().link, out, [](const QStringList &groups) {
            if (groups[2].isEmpty())
                return groups[0]; // no link here, only the stretch the pattern skips
            // When the link text is the address itself, it is written once instead of being
            // repeated in brackets.
            if (groups[1] == groups[2])
                return groups[1];
            return groups[1] + QStringLiteral(" (") + groups[2] + QLatin1Char(')');
        });
    if (out.contains(QLatin1String("**")))
        out = replace(patterns().bold, out, firstGroup);
    if (out.contains(QLatin1String("__")))
        out = replace(patterns().underscoreBold, out, firstGroup);
    if (out.contains(u'*'))
        out = replace(patterns().italic, out, firstGroup);
    if (out.contains(u'`'))
        out = replace(patterns().codeSpan, out, firstGroup);
    return out;
}

std::optional<MarkdownFlattener::Result> MarkdownFlattener::flatten(const QString &text) const
{
    // The number of characters never exceeds the number of code units, so the costly count runs
    // only for texts that are long in code units.
    if (text.isEmpty() || (text.size() > 100000 && Graphemes::count(text) > 100000))
        return std::nullopt;

    QString normalized = text;
    // Trimming a line does not remove a carriage return, so without this step a line "}\r" would
    // not equal "}".
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The lines are views into the normalized string, which must stay unchanged until the second
    // pass is over.
    const QList<QStringView> lines = QStringView(normalized).split(u'\n');

    // Survey: is this Markdown, and is there code outside fences?
    bool inFence = false;
    qsizetype headings = 0;
    qsizetype listItems = 0;
    qsizetype rules = 0;
    qsizetype fenceLines = 0;
    qsizetype quoteLines = 0;
    for (QStringView line : lines) {
        const QStringView trimmed = PlainText::trimmed(line);
        // The state flips before the code test, so a closing fence line already counts as outside
        // and needs its own exclusion. After a fence that is never closed, all further lines count
        // as inside.
        const bool isFence = Graphemes::startsWith(trimmed, fence);
        if (isFence)
            inFence = !inFence;
        if (!inFence && !isFence && looksLikeCode(trimmed))
            return std::nullopt;
        // An empty line gives the null character, which is none of the marks below.
        const QChar first = trimmed.isEmpty() ? QChar() : trimmed[0];
        // Each test adds 0 or 1. Lines inside fences are counted here too.
        headings += first == u'#' && patterns().headingSign.contains(trimmed);
        listItems += QStringView(u"-*+").contains(first) && patterns().listSign.contains(trimmed);
        rules += isRule(trimmed);
        fenceLines += isFence;
        quoteLines += Graphemes::startsWith(trimmed, u"> ");
    }
    // These run over the whole text at once; the patterns exclude line feeds inside the marks, so
    // no match spans two lines.
    const qsizetype boldRuns = countMatches(patterns().boldRun, text);
    const qsizetype links = countLinks(text);
    const bool codeSpan = patterns().codeSpan.contains(text);
    // Each kind of mark gives at most one point however often it occurs. Lists need two items and
    // fences two lines, since a single one is weak evidence.
    const int signs = (headings >= 1) + (listItems >= 2) + (rules >= 1) + (fenceLines >= 2) + (quoteLines >= 1)
        + (boldRuns >= 1) + (links >= 1) + codeSpan;
    // One heading and one bold run make two signs and pass. Two bold runs alone are one sign and
    // fail, while three pass, as do two headings. A plain list alone, however long, is left as it
    // is.
    if (signs < 2 && boldRuns < 3 && headings < 2)
        return std::nullopt;

    // Rewrite.
    inFence = false;
    // Counted apart from the survey, because these cover only the lines the second pass really
    // changes.
    qsizetype fencesDropped = 0;
    qsizetype headingsRemoved = 0;
    qsizetype bullets = 0;
    QStringList out;
    for (QStringView line : lines) {
        const QStringView trimmed = PlainText::trimmed(line);
        if (Graphemes::startsWith(trimmed, fence)) {
            ++fencesDropped;
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            // Fenced lines keep their indent and any marks, as they skip all the steps below.
            out << line.toString();
            continue;
        }
        // A dropped rule brings the empty lines around it together; "a\n\n---\n\nb" still ends as
        // "a\n\nb" because the runs are collapsed later.
        if (isRule(trimmed))
            continue;
        QString rewritten = line.toString();
        // The line steps build on each other: "# - a" loses its heading mark and the dash then
        // becomes a bullet, while "> - a" is no bullet at that point and ends as "- a".
        const auto heading = rewritten.contains(u'#') ? patterns().heading.firstMatch(rewritten) : std::nullopt;
        if (heading) {
            rewritten.remove(heading->start, heading->length());
            ++headingsRemoved;
        }
        const bool bulletMark = rewritten.contains(QLatin1String("- ")) || rewritten.contains(QLatin1String("* "))
            || rewritten.contains(QLatin1String("+ "));
        const auto bullet = bulletMark ? patterns().bullet.firstMatch(rewritten) : std::nullopt;
        if (bullet) {
            // The indent is copied out before the replacement changes the string it is read from.
            rewritten.replace(bullet->start, bullet->length(),
                              bullet->captured(rewritten, 1).toString() + QStringLiteral("\u2022 "));
            ++bullets;
        }
        const auto quote = rewritten.contains(u'>') ? patterns().quote.firstMatch(rewritten) : std::nullopt;
        // One level of quoting goes per line: ">> a" becomes "> a".
        if (quote)
            rewritten.remove(quote->start, quote->length());
        out << inlineMarks(rewritten);
    }

    // The trimmed view points into a temporary string, so it is copied within the same statement.
    QString flat = PlainText::trimmedLineBreaks(collapseEmptyLines(out.join(u'\n'))).toString();

    qsizetype emDashes = 0;
    if (replacesEmDashes) {
        emDashes = flat.count(QChar(0x2014));
        flat.replace(QStringLiteral(" \u2014 "), QStringLiteral(" - "));
        flat.replace(QChar(0x2014), QStringLiteral(" - "));
    }

    QStringList parts;
    if (boldRuns > 0)
        parts << QStringLiteral("Removed ") + PlainText::countPhrase(boldRuns, u"bold marker", u"bold markers");
    if (headingsRemoved > 0)
        parts << QStringLiteral("Removed ") + PlainText::countPhrase(headingsRemoved, u"heading mark", u"heading marks");
    if (bullets > 0)
        parts << QStringLiteral("Turned ")
                + PlainText::countPhrase(bullets, u"list item into a bullet", u"list items into bullets");
    if (links > 0)
        parts << QStringLiteral("Wrote out ") + PlainText::countPhrase(links, u"link", u"links");
    if (fencesDropped > 0 || codeSpan)
        parts << QStringLiteral("Removed code marks");
    if (emDashes > 0)
        parts << QStringLiteral("Replaced ") + PlainText::countPhrase(emDashes, u"em dash", u"em dashes");

    // Dropped rules and quote marks add no sentence, so a text in which nothing else changed is
    // left alone.
    if (parts.isEmpty() || flat == text)
        return std::nullopt;
    return Result{std::move(flat), std::move(parts)};
}
