/*
 * Builds a file name out of the text lines read from a picture. The title comes first: each line
 * is split into lower-case words, lines that say nothing useful are dropped, and words are taken
 * from the most prominent lines onwards. App words may then go in front and the date at the end,
 * before the whole is joined in the chosen style and cut to length. The word lists hold lower
 * case, so text has to be split by words before it is looked up in them.
 */
#include "Namer.h"

#include "Graphemes.h"
#include "IcuRegex.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// These words disqualify a line, not themselves: "Sign in" is rejected because both its words are
// listed, while "Save invoice" passes through "invoice" and keeps "save" for the title.
const QSet<QString> &interfaceWords()
{
    static const QSet<QString> set{
        QStringLiteral("file"), QStringLiteral("edit"), QStringLiteral("view"), QStringLiteral("window"),
        QStringLiteral("help"), QStringLiteral("go"), QStringLiteral("history"), QStringLiteral("bookmarks"),
        QStringLiteral("tools"), QStringLiteral("format"), QStringLiteral("cancel"), QStringLiteral("ok"),
        QStringLiteral("done"), QStringLiteral("save"), QStringLiteral("close"), QStringLiteral("back"),
        QStringLiteral("next"), QStringLiteral("search"), QStringLiteral("share"), QStringLiteral("settings"),
        QStringLiteral("menu"), QStringLiteral("reply"), QStringLiteral("forward"), QStringLiteral("delete"),
        QStringLiteral("archive"), QStringLiteral("more"), QStringLiteral("new"), QStringLiteral("open"),
        QStringLiteral("untitled"), QStringLiteral("home"), QStringLiteral("today"), QStringLiteral("yesterday"),
        QStringLiteral("am"), QStringLiteral("pm"), QStringLiteral("login"), QStringLiteral("sign"),
        QStringLiteral("in"), QStringLiteral("up"), QStringLiteral("log"), QStringLiteral("out"),
    };
    return set;
}

const QSet<QString> &stopwords()
{
    static const QSet<QString> set{
        QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("the"), QStringLiteral("of"), QStringLiteral("and"),
        QStringLiteral("or"), QStringLiteral("to"), QStringLiteral("for"), QStringLiteral("in"), QStringLiteral("on"),
        QStringLiteral("at"), QStringLiteral("by"), QStringLiteral("with"), QStringLiteral("is"),
    };
    return set;
}

// Marks count with letters because vowel signs and separate accents are code points of their own;
// without them a word in many scripts would fall apart at each one.
bool isLetterOrMark(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c);
}

bool isAlphanumeric(char32_t c)
{
    return isLetterOrMark(c) || QChar::isNumber(c);
}

bool isApostrophe(char32_t c)
{
    return c == U'\'' || c == U'\u2019';
}

// Spaces and tabs, all of them in the basic plane.
bool isLineSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Made only of number characters ("2024", "١٢").
bool isAllNumbers(QStringView word)
{
    const QList<uint> points = word.toUcs4();
    return !points.isEmpty() && std::all_of(points.cbegin(), points.cend(), [](uint c) { return QChar::isNumber(c); });
}

// The result is a view into the caller's text, which has to outlive it.
QStringView trimmedLine(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isLineSpace(line[start]))
        ++start;
    while (end > start && isLineSpace(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}

// Holds lower case only, so the line is lowered before matching. The closing word boundary keeps
// "app.common" from matching through its "com".
const IcuRegex &domainPattern()
{
    static const IcuRegex pattern(QStringLiteral(R"(\b[a-z0-9-]+\.(com|org|net|io|app|dev|in|co)\b)"));
    return pattern;
}

// Matches at the start of a line only: "9:41 Monday" is caught, "Monday 9:41" is not. A leading
// decimal such as "3.14" counts as a clock time too.
const IcuRegex &clockPattern()
{
    static const IcuRegex pattern(QStringLiteral(R"(^\W*\d{1,2}[:.]\d{2})"));
    return pattern;
}

QString firstCharacters(const QString &text, int characters)
{
    return text.left(Graphemes::offset(text, characters));
}
}

QString NamingOptions::styleName(Style style)
{
    return style == Style::TitleCase ? QStringLiteral("titleCase") : QStringLiteral("hyphens");
}

// Any unknown name, an empty one included, gives hyphens.
NamingOptions::Style NamingOptions::styleFromName(const QString &name)
{
    return name == QLatin1String("titleCase") ? Style::TitleCase : Style::Hyphens;
}

QString NamingOptions::separator(Style style)
{
    return style == Style::TitleCase ? QStringLiteral(" ") : QStringLiteral("-");
}

QString namingMethodName(NamingMethod method)
{
    return method == NamingMethod::AppleIntelligence ? QStringLiteral("appleIntelligence") : QStringLiteral("text");
}

// Unlike the style, an unknown name has no fallback here; the caller gets nothing and decides.
std::optional<NamingMethod> namingMethodFromName(const QString &name)
{
    if (name == QLatin1String("appleIntelligence"))
        return NamingMethod::AppleIntelligence;
    if (name == QLatin1String("text"))
        return NamingMethod::Text;
    return std::nullopt;
}

bool Namer::isInterfaceWord(const QString &word)
{
    return interfaceWords().contains(word);
}

bool Namer::isStopword(const QString &word)
{
    return stopwords().contains(word);
}

// Collects letters, marks and numbers into a piece and ends it at any other character except an
// apostrophe: "Don't panic" gives "dont" and "panic".
QStringList Namer::words(QStringView text)
{
    const QString lower = text.toString().toLower();
    QStringList out;
    QString piece;
    const auto flush = [&] {
        if (!piece.isEmpty())
            out << piece;
        piece.clear();
    };
    for (const uint c : lower.toUcs4()) {
        if (isAlphanumeric(c))
            piece += QChar::fromUcs4(c);
        else if (!isApostrophe(c)) // apostrophes stay inside a word, and then drop out of it
            flush();
    }
    // The last word has no separator after it, so it is added here.
    flush();
    return out;
}

bool Namer::isMeaningful(QStringView line, const QStringList &lineWords)
{
    const QStringView trimmed = trimmedLine(line);
    const qsizetype characters = Graphemes::count(trimmed);
    if (characters < 3)
        return false;
    const QString lower = trimmed.toString().toLower();
    if (lower.contains(QLatin1String("http")) || lower.contains(QLatin1String("www.")) || lower.contains(u'@'))
        return false;
    if (domainPattern().contains(lower) || clockPattern().contains(lower))
        return false;
    // Letters are counted in code points against characters as the user sees them. "Inv 2024" has
    // 3 letters in 8 characters, 0.375, and is rejected; "Invoice 2024" has 7 in 12, about 0.58,
    // and goes on.
    const QList<uint> points = trimmed.toUcs4();
    const auto letters = std::count_if(points.cbegin(), points.cend(), [](uint c) { return isLetterOrMark(c); });
    if (double(letters) / double(characters) < 0.5)
        return false;
    // One word that is no interface word, stopword, single character or number is enough to keep
    // the line.
    return std::any_of(lineWords.cbegin(), lineWords.cend(), [](const QString &word) {
        return !isInterfaceWord(word) && !isStopword(word) && Graphemes::count(word) > 1 && !isAllNumbers(word);
    });
}

// Only the ends are trimmed: "the state of the art" becomes "state of the art". A list of nothing
// but stopwords comes back empty.
QStringList Namer::trimStopwords(QStringList words)
{
    while (!words.isEmpty() && isStopword(words.constFirst()))
        words.removeFirst();
    while (!words.isEmpty() && isStopword(words.constLast()))
        words.removeLast();
    return words;
}

QStringList Namer::heuristicTitle(const std::vector<TextLine> &lines)
{
    struct Candidate
    {
        // Points into the caller's vector, which stays unchanged while the candidates live.
        const TextLine *line;
        QStringList words;
    };
    std::vector<Candidate> candidates;
    for (const TextLine &line : lines) {
        QStringList lineWords = words(line.text);
        if (isMeaningful(line.text, lineWords))
            candidates.push_back({&line, std::move(lineWords)});
    }
    // The sort is stable, so lines of equal prominence keep the recogniser's order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return prominence(*a.line) > prominence(*b.line);
    });

    QStringList title;
    for (const Candidate &candidate : candidates) {
        // Words are checked against the title as it stood before this line: a repeat from an
        // earlier line is dropped, but "bora bora" within one line stays whole.
        const QStringList before = title;
        QStringList taken;
        for (const QString &word : candidate.words) {
            // Short numbers such as a counter or a day are skipped; "2024", with four digits, is
            // kept.
            if (isAllNumbers(word) && Graphemes::count(word) < 4)
                continue;
            if (before.contains(word))
                continue;
            taken << word;
        }
        if (taken.isEmpty())
            continue;
        title << taken;
        // Checked after a whole line is added, so a long line can bring in more than three words;
        // the limit below then cuts them.
        if (title.size() >= 3)
            break;
    }
    title = trimStopwords(title);
    if (title.size() > maxTitleWords)
        title = title.mid(0, maxTitleWords);
    return title;
}

QString Namer::format(const QStringList &words, NamingOptions::Style style)
{
    QString joined;
    if (style == NamingOptions::Style::Hyphens) {
        joined = words.join(u'-');
    } else {
        QStringList capitalised;
        for (const QString &word : words) {
            // The first character may be several code units, as with a separate accent, so it is
            // raised as a whole. The rest is already lower case.
            const QStringView first = Graphemes::first(word);
            capitalised << first.toString().toUpper() + word.mid(first.size());
        }
        joined = capitalised.join(u' ');
    }
    return firstCharacters(joined, maxCharacters);
}

std::optional<NameSuggestion> Namer::suggest(const std::vector<TextLine> &lines, const std::optional<QString> &appName,
                                             const QDateTime &date, const NamingOptions &options)
{
    // With no on-device model here, the choice to use one always falls back to the heuristic.
    const QStringList title = heuristicTitle(lines);
    const NamingMethod method = NamingMethod::Text;

    QStringList prefix;
    if (options.includeApp) {
        const QStringList appWords = words(appName.value_or(QString()));
        // A title that already begins with the app's words gets no prefix: "firefox release notes"
        // from Firefox does not name it twice.
        if (!appWords.isEmpty() && title.mid(0, appWords.size()) != appWords)
            prefix = appWords;
    }
    // Without a title there is no suggestion, even when an app name or a date could be given.
    if (title.isEmpty())
        return std::nullopt;

    QStringList nameWords = prefix + title;
    nameWords = nameWords.mid(0, prefix.size() + maxTitleWords);
    // Added after the word limit, so that limit cannot drop the date. It is the local day, and the
    // C locale keeps its digits plain whatever the user's language.
    if (options.includeDate)
        nameWords << QLocale::c().toString(date.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
    return NameSuggestion{format(nameWords, options.style), method};
}
