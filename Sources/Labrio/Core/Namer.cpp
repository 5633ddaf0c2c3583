#include "Namer.h"

#include "Graphemes.h"
#include "IcuRegex.h"
#include "InterfaceWords.h"
#include "TrimmedBy.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// Day and month names and their short forms, which with a time make up a panel's clock.
const QSet<QString> &calendarWords()
{
    static const QSet<QString> set = [] {
        QSet<QString> out;
        const char *const rows[] = {
            "mon tue wed thu fri sat sun monday tuesday wednesday thursday friday saturday sunday jan feb mar apr may "
            "jun jul aug sep sept oct nov dec january february march april june july august september october "
            "november december am pm",
            "mo di mi do fr sa so montag dienstag mittwoch donnerstag freitag samstag sonntag januar februar märz "
            "mär mai juni juli okt dez oktober dezember uhr",
            "lun mar mer jeu ven sam dim lundi mardi mercredi jeudi vendredi samedi dimanche janv févr mars avr juin "
            "juil août déc janvier février avril juillet septembre octobre novembre décembre",
            "lunes martes miércoles jueves viernes sábado domingo ene abr ago dic enero febrero marzo abril mayo "
            "junio julio agosto septiembre octubre noviembre diciembre",
            "lunedì martedì mercoledì giovedì venerdì sabato domenica gen mag giu lug ott dic gennaio febbraio marzo "
            "aprile maggio giugno luglio agosto settembre ottobre novembre dicembre",
        };
        for (const char *row : rows) {
            for (const QString &word : QString::fromUtf8(row).split(u' ', Qt::SkipEmptyParts))
                out.insert(InterfaceWords::folded(word));
        }
        return out;
    }();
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

QStringView trimmedLine(QStringView line)
{
    return trimmedBy(line, isLineSpace);
}

const IcuRegex &domainPattern()
{
    static const IcuRegex pattern(QStringLiteral(R"(\b[a-z0-9-]+\.(com|org|net|io|app|dev|in|co)\b)"));
    return pattern;
}

const IcuRegex &clockPattern()
{
    static const IcuRegex pattern(QStringLiteral(R"(^\W*\d{1,2}[:.]\d{2})"));
    return pattern;
}

QString firstCharacters(const QString &text, int characters)
{
    return text.left(Graphemes::offset(text, characters));
}

const IcuRegex &anyClockPattern()
{
    static const IcuRegex pattern(QStringLiteral(R"(\b\d{1,2}[:.]\d{2}\b)"));
    return pattern;
}

// A shell prompt at the start of a line: "user@host:~/dir$ ", "[user@host dir]$ ", "~/src % ",
// "(venv) user@host:~$ ", "root@host:/# ".
const IcuRegex &promptPattern()
{
    // The end of the prompt is its "$", "#", "%" or ">" (read as "§" at times) after the user@host,
    // a path or a closing bracket, or alone at the start of the line. A small "~" is read as "-"
    // at times, so ":-$" ends a prompt too.
    static const IcuRegex pattern(QStringLiteral(
        R"(^(?:.{0,80}?(?:@\S*|:\s?[~-]\S*|~/\S*|~|\])\s?[$#%>\x{00A7}\x{276F}]+|\s*[$%\x{276F}])(?:\s+|$))"));
    return pattern;
}

bool isCalendarToken(const QString &token)
{
    const QStringList tokenWords = Namer::words(token);
    return !tokenWords.isEmpty() && std::all_of(tokenWords.cbegin(), tokenWords.cend(), [](const QString &w) {
        return (isAllNumbers(w) && w.size() <= 4) || calendarWords().contains(InterfaceWords::folded(w));
    });
}

// Extensions of the files people name screenshots of; "report.pdf" is titled "report".
bool isFileExtension(const QString &lowerCaseExtension)
{
    static const QSet<QString> set{
        QStringLiteral("txt"),  QStringLiteral("md"),   QStringLiteral("odt"), QStringLiteral("ods"),  QStringLiteral("odp"),
        QStringLiteral("pdf"),  QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"),
        QStringLiteral("ppt"),  QStringLiteral("pptx"), QStringLiteral("csv"), QStringLiteral("html"), QStringLiteral("htm"),
        QStringLiteral("rtf"),  QStringLiteral("tex"),  QStringLiteral("py"),  QStringLiteral("cpp"),  QStringLiteral("h"),
        QStringLiteral("js"),   QStringLiteral("ts"),   QStringLiteral("json"), QStringLiteral("xml"), QStringLiteral("yaml"),
        QStringLiteral("yml"),  QStringLiteral("sh"),   QStringLiteral("zip"), QStringLiteral("tar"),  QStringLiteral("gz"),
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("svg"), QStringLiteral("mp3"),
        QStringLiteral("mp4"),  QStringLiteral("fodt"), QStringLiteral("fods"), QStringLiteral("fodp"), QStringLiteral("epub"),
    };
    return set.contains(lowerCaseExtension);
}

bool isQuote(QChar c)
{
    // Straight and curly double quotes, German low quotes and guillemets; single quotes are left
    // out, as they are also apostrophes.
    return c == u'"' || c == u'\u201C' || c == u'\u201D' || c == u'\u201E' || c == u'\u201F' || c == u'\u00AB'
           || c == u'\u00BB' || c == u'\u2039' || c == u'\u203A';
}

// The text of a line as a title is made of: paths give their last part, file names lose their
// extension, and a window title's " - App" ending is cut off.
QString cleaned(const QString &text, const QStringList &appWords)
{
    QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
    // A panel's clock with its day and date, beside a taskbar button or a window title.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!anyClockPattern().contains(tokens[i]))
            continue;
        qsizetype first = i, last = i;
        while (first > 0 && isCalendarToken(tokens[first - 1]))
            --first;
        while (last + 1 < tokens.size() && isCalendarToken(tokens[last + 1]))
            ++last;
        tokens.remove(first, last - first + 1);
        i = first - 1;
    }
    // " - Mousepad", " — LibreOffice Writer": the window title of the app in front.
    for (qsizetype i = tokens.size() - 2; i >= 0 && !appWords.isEmpty(); --i) {
        const QString &token = tokens[i];
        if (token != u"-" && token != u"\u2013" && token != u"\u2014")
            continue;
        const QStringList ending = Namer::words(QStringList(tokens.mid(i + 1)).join(u' '));
        if (!ending.isEmpty() && std::all_of(ending.cbegin(), ending.cend(), [&](const QString &w) { return appWords.contains(w); }))
            tokens = tokens.mid(0, i);
        break;
    }
    for (QString &token : tokens) {
        if (token.contains(u'/')) {
            // A path: its last part with letters or digits in it.
            const QStringList parts = token.split(u'/', Qt::SkipEmptyParts);
            QString last;
            for (auto part = parts.crbegin(); part != parts.crend() && last.isEmpty(); ++part) {
                if (!Namer::words(*part).isEmpty())
                    last = *part;
            }
            token = last;
        }
        // Closing quotes and punctuation stay outside the file name.
        qsizetype end = token.size();
        while (end > 0 && !token[end - 1].isLetterOrNumber())
            --end;
        const qsizetype dot = token.lastIndexOf(u'.', end - 1);
        if (dot > 0 && dot < end - 1 && token[dot - 1].isLetterOrNumber()
            && isFileExtension(token.mid(dot + 1, end - dot - 1).toLower()))
            token.remove(dot, end - dot);
    }
    return tokens.join(u' ');
}

// The words of a line, each marked when it lies inside quotes or belongs to a file name.
struct MarkedWords
{
    QStringList words;
    QList<bool> named;
};

MarkedWords markedWords(const QString &text)
{
    MarkedWords out;
    bool inQuotes = false;
    QString piece;
    const auto flush = [&](bool fileName) {
        for (const QString &word : Namer::words(piece)) {
            out.words << word;
            out.named << (inQuotes || fileName);
        }
        piece.clear();
    };
    for (const QString &token : text.split(u' ', Qt::SkipEmptyParts)) {
        qsizetype end = token.size();
        while (end > 0 && !token[end - 1].isLetterOrNumber())
            --end;
        const qsizetype dot = token.lastIndexOf(u'.', end - 1);
        const bool fileName = dot > 0 && dot < end - 1 && isFileExtension(token.mid(dot + 1, end - dot - 1).toLower());
        for (const QChar c : token) {
            if (isQuote(c)) {
                flush(fileName);
                inQuotes = !inQuotes;
            } else {
                piece += c;
            }
        }
        piece += u' ';
        flush(fileName);
    }
    return out;
}

double textSize(const TextLine &line)
{
    return line.textHeight > 0 ? line.textHeight : line.height;
}

bool isTitleWord(const QString &word)
{
    return !(isAllNumbers(word) && Graphemes::count(word) < 4) && !InterfaceWords::contains(word);
}
}

QString NamingOptions::styleName(Style style)
{
    return style == Style::TitleCase ? QStringLiteral("titleCase") : QStringLiteral("hyphens");
}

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
    return InterfaceWords::contains(word);
}

bool Namer::isTerminal(const std::optional<QString> &appName)
{
    static const QSet<QString> terminals{
        QStringLiteral("terminal"), QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("konsole"),
        QStringLiteral("terminator"), QStringLiteral("tilix"), QStringLiteral("alacritty"), QStringLiteral("kitty"),
        QStringLiteral("urxvt"), QStringLiteral("rxvt"), QStringLiteral("wezterm"), QStringLiteral("foot"),
        QStringLiteral("guake"), QStringLiteral("yakuake"), QStringLiteral("terminology"), QStringLiteral("sakura"),
        QStringLiteral("lxterminal"), QStringLiteral("qterminal"), QStringLiteral("ptyxis"), QStringLiteral("ghostty"),
        QStringLiteral("console"), QStringLiteral("terminal\u00e9"),
    };
    const QStringList appWords = words(appName.value_or(QString()));
    return std::any_of(appWords.cbegin(), appWords.cend(), [](const QString &w) { return terminals.contains(w); });
}

bool Namer::isStopword(const QString &word)
{
    return stopwords().contains(word);
}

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
    const QList<uint> points = trimmed.toUcs4();
    const auto letters = std::count_if(points.cbegin(), points.cend(), [](uint c) { return isLetterOrMark(c); });
    if (double(letters) / double(characters) < 0.5)
        return false;
    if (!std::any_of(lineWords.cbegin(), lineWords.cend(), [](const QString &word) {
            return !isInterfaceWord(word) && !isStopword(word) && Graphemes::count(word) > 1 && !isAllNumbers(word);
        }))
        return false;
    // Icons and toolbar buttons read as letters: most of the line's words of letters are one or
    // two letters long ("oe Xfi As FR GB Fl tL on").
    qsizetype letterWords = 0, shortWords = 0;
    for (const QString &word : lineWords) {
        if (isAllNumbers(word))
            continue;
        ++letterWords;
        shortWords += Graphemes::count(word) < 3 ? 1 : 0;
    }
    if (shortWords * 2 > letterWords)
        return false;
    // A menu bar or a toolbar: more than half its words are interface words.
    qsizetype counted = 0, interface = 0;
    for (const QString &word : lineWords) {
        if (Graphemes::count(word) < 2 || isStopword(word))
            continue;
        ++counted;
        interface += isInterfaceWord(word) ? 1 : 0;
    }
    if (interface * 2 > counted)
        return false;
    // A clock with its day and date: "Fri 18 Dec 09:41", "Mi., 3. Juni 14:05".
    if (anyClockPattern().contains(lower)
        && std::all_of(lineWords.cbegin(), lineWords.cend(),
                       [](const QString &w) { return isAllNumbers(w) || calendarWords().contains(InterfaceWords::folded(w)); }))
        return false;
    return true;
}

QStringList Namer::trimStopwords(QStringList words)
{
    while (!words.isEmpty() && isStopword(words.constFirst()))
        words.removeFirst();
    while (!words.isEmpty() && isStopword(words.constLast()))
        words.removeLast();
    return words;
}

QStringList Namer::heuristicTitle(const std::vector<TextLine> &lines, const std::optional<QString> &appName)
{
    const QStringList appWords = words(appName.value_or(QString()));
    if (isTerminal(appName)) {
        if (QStringList title = terminalTitle(lines, appWords); !title.isEmpty())
            return title;
    }
    struct Candidate
    {
        const TextLine *line;
        QString text;
        QStringList words;
    };
    std::vector<Candidate> candidates;
    for (const TextLine &line : lines) {
        // Addresses are tested on the line as read, before paths lose their folders.
        const QStringList readWords = words(line.text);
        if (!isMeaningful(line.text, readWords))
            continue;
        const QString text = cleaned(line.text, appWords);
        QStringList lineWords = words(text);
        // A line that only names the app: an untitled window's title, a taskbar button.
        if (std::all_of(lineWords.cbegin(), lineWords.cend(), [&](const QString &w) { return appWords.contains(w); }))
            continue;
        if (isMeaningful(text, lineWords))
            candidates.push_back({&line, text, std::move(lineWords)});
    }
    // Lines whose text sizes differ by less than 30 % count as one size, as measuring a line's
    // words varies by that much (capitals, descenders); among them the upper line comes first.
    std::vector<double> sizes;
    for (const Candidate &candidate : candidates)
        sizes.push_back(textSize(*candidate.line));
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    const auto tierOf = [&](const TextLine &line) {
        int tier = 0;
        double top = sizes.empty() ? 0 : sizes.front();
        for (const double size : sizes) {
            if (size < top * 0.7) {
                ++tier;
                top = size;
            }
            if (size <= textSize(line))
                break;
        }
        return tier;
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate &a, const Candidate &b) {
        const int tierA = tierOf(*a.line), tierB = tierOf(*b.line);
        if (tierA != tierB)
            return tierA < tierB;
        return a.line->top < b.line->top;
    });
    if (candidates.empty())
        return {};

    // A message longer than a title that quotes a name or names a file, as a dialog's does (its
    // wrapped lines read together): the name is what makes it worth finding again, so it is the
    // title, however far into the message it comes.
    const TextLine &lead = *candidates.front().line;
    const double letters = textSize(lead);
    QStringList message{cleaned(lead.text, appWords)};
    double bottom = lead.top;
    for (const TextLine &line : lines) {
        const double size = textSize(line);
        if (line.top > bottom && line.top - bottom < 3 * letters && std::abs(size - letters) <= 0.2 * letters) {
            message << cleaned(line.text, appWords);
            bottom = line.top;
        }
    }
    const MarkedWords marked = markedWords(message.join(u' '));
    if (marked.words.size() > maxTitleWords) {
        QStringList named;
        for (qsizetype i = 0; i < marked.words.size(); ++i) {
            if (marked.named[i] && isTitleWord(marked.words[i]) && !named.contains(marked.words[i]))
                named << marked.words[i];
        }
        named = trimStopwords(named);
        if (!named.isEmpty())
            return named.mid(0, maxTitleWords);
    }

    QStringList title;
    for (const Candidate &candidate : candidates) {
        const QStringList before = title;
        QStringList taken;
        for (const QString &word : candidate.words) {
            if (!isTitleWord(word) || before.contains(word))
                continue;
            taken << word;
        }
        if (taken.isEmpty())
            continue;
        title << taken;
        if (title.size() >= 3)
            break;
    }
    title = trimStopwords(title);
    if (title.size() > maxTitleWords)
        title = title.mid(0, maxTitleWords);
    return title;
}

QStringList Namer::terminalTitle(const std::vector<TextLine> &lines, const QStringList &appWords)
{
    std::vector<const TextLine *> ordered;
    for (const TextLine &line : lines)
        ordered.push_back(&line);
    std::stable_sort(ordered.begin(), ordered.end(), [](const TextLine *a, const TextLine *b) { return a->top < b->top; });

    const auto titleOf = [&](const QString &text) {
        QStringList title;
        for (const QString &word : words(cleaned(text, appWords))) {
            if (isTitleWord(word) && !title.contains(word))
                title << word;
        }
        title = trimStopwords(title);
        return title.mid(0, maxTitleWords);
    };
    // The last command typed at a prompt, without its options and operators: the prompt's
    // user@host and the cursor never count.
    QStringList command;
    bool anyPrompt = false;
    for (const TextLine *line : ordered) {
        const auto prompt = promptPattern().firstMatch(line->text);
        if (!prompt)
            continue;
        anyPrompt = true;
        QStringList kept;
        for (const QString &token : line->text.mid(prompt->end).split(u' ', Qt::SkipEmptyParts)) {
            if (!token.startsWith(u'-') && Graphemes::count(token) > 1)
                kept << token;
        }
        if (QStringList title = titleOf(kept.join(u' ')); !title.isEmpty())
            command = title;
    }
    if (!command.isEmpty())
        return command;
    // Else the first meaningful line of output.
    for (const TextLine *line : ordered) {
        if (anyPrompt && promptPattern().contains(line->text))
            continue;
        const QString text = cleaned(line->text, appWords);
        const QStringList lineWords = words(text);
        if (!isMeaningful(line->text, words(line->text)) || !isMeaningful(text, lineWords)
            || std::all_of(lineWords.cbegin(), lineWords.cend(), [&](const QString &w) { return appWords.contains(w); }))
            continue;
        if (QStringList title = titleOf(text); !title.isEmpty())
            return title;
    }
    return {};
}

QString Namer::format(const QStringList &words, NamingOptions::Style style)
{
    QString joined;
    if (style == NamingOptions::Style::Hyphens) {
        joined = words.join(u'-');
    } else {
        QStringList capitalised;
        for (const QString &word : words) {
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
    const QStringList title = heuristicTitle(lines, appName);
    const NamingMethod method = NamingMethod::Text;

    QStringList prefix;
    if (options.includeApp) {
        const QStringList appWords = words(appName.value_or(QString()));
        if (!appWords.isEmpty() && title.mid(0, appWords.size()) != appWords)
            prefix = appWords;
    }
    if (title.isEmpty())
        return std::nullopt;

    QStringList nameWords = prefix + title;
    nameWords = nameWords.mid(0, prefix.size() + maxTitleWords);
    if (options.includeDate)
        nameWords << QLocale::c().toString(date.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
    return NameSuggestion{format(nameWords, options.style), method};
}
