/*
 * Cleans copied terminal text in two stages: a pass that only reads the text and grades it, then a
 * chain of edits on a list of lines. clean() drives both, and the order of the edits matters:
 * padding goes before frames, frames before markers, markers before line numbers, and those before
 * the margin. Rejoining comes after them because it compares line lengths, which they change. The
 * grading and the editing share their tests for frames, borders, markers and number runs. One
 * Report travels through the steps, and a pass that counts nothing yields no result.
 */
#include "TextCleaner.h"

#include "GluedLine.h"
#include "Graphemes.h"
#include "IcuRegex.h"
#include "PlainText.h"

#include <algorithm>

namespace {

// Every character of these tables is one code unit, so a character (grapheme cluster) belongs to
// a table exactly when it is that one unit alone.
constexpr QStringView markerCharacters = u"\u23FA\u25CF\u23BF\u2726"; // ⏺ ● ⎿ ✦
constexpr char16_t spacedMarker = u'\u2514'; // └, a marker only when a space follows
constexpr QStringView frameCharacters = u"\u2502\u2503"; // │ ┃
constexpr QStringView treeBranches = u"\u251C\u2514\u2502"; // ├ └ │
constexpr QStringView borderCharacters = u"\u2500\u2501\u256D\u256E\u2570\u256F\u250C\u2510\u2514\u2518\u2502\u2503"
                                         u"\u251C\u2524\u252C\u2534\u253C";
constexpr QStringView lineNumberSeparators = u"\u2502\u2192\t"; // │ → tab
constexpr QStringView trailingWhitespace = u" \t\u00A0";

bool isIn(QStringView character, QStringView table)
{
    return character.size() == 1 && table.contains(character[0]);
}

bool isSpace(QStringView character)
{
    return character.size() == 1 && character[0] == u' ';
}

bool isFramedRow(QStringView rest)
{
    return Graphemes::contains(rest, u"\u2502") || Graphemes::contains(rest, u"\u2503");
}

// Splits at LF into views that point into `text`, so they hold only as long as its characters do.
// There is one line more than there are LFs: "a\n" gives "a" and an empty line, which lets clean()
// join the pieces again without losing the final line break.
std::vector<QStringView> splitLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', start)) {
        lines.push_back(text.mid(start, lf - start));
        start = lf + 1;
    }
    lines.push_back(text.mid(start));
    return lines;
}

// A line of three or more box-drawing characters (spaces aside), not all of them vertical.
bool isBorderLine(QStringView line)
{
    const Graphemes characters(line);
    int count = 0;
    bool horizontal = false;
    for (qsizetype pos = 0; pos < line.size();) {
        const qsizetype end = characters.next(pos);
        const QStringView character = line.mid(pos, end - pos);
        pos = end;
        if (isSpace(character))
            continue;
        if (!isIn(character, borderCharacters))
            return false;
        ++count;
        // A line of verticals alone, such as "│ │ │", is a row of empty cells and not a rule, so
        // at least one other box character has to turn up.
        horizontal = horizontal || !isIn(character, frameCharacters);
    }
    return count >= 3 && horizontal;
}

// A row that `tree` drew: the │ at its start carries a branch further down, so after the gap
// (spaces, or the no-break spaces `tree` writes) comes ├, └ or another │. A box around such rows
// still closes with its own │ at the right, which no tree row does.
bool isTreeRow(QStringView rest)
{
    const Graphemes characters(rest);
    qsizetype pos = 0;
    while (pos < rest.size() && (characters.isAt(pos, u" ") || characters.isAt(pos, u"\u00A0")))
        pos = characters.next(pos);
    // In "│   ├── src" the gap is 3 and "├" follows, so the row goes on to the last test. "│ text
    // │" stops here because "t" is no branch, and "│├" because there is no gap.
    if (pos == 0 || pos == rest.size() || !isIn(characters.at(pos), treeBranches))
        return false;
    return !isIn(Graphemes::last(PlainText::trimmedWithNewlines(rest)), frameCharacters);
}

// Position of the first character that is not a space, when it is │ or ┃ that frames the line.
std::optional<qsizetype> framePosition(QStringView line)
{
    const qsizetype at = PlainText::leadingSpaces(line);
    if (at >= line.size())
        return std::nullopt;
    const QStringView frame = Graphemes::first(line.mid(at));
    // A tree's "│" is content and has to stay, so the rest of the line is looked at before a frame
    // is reported.
    if (!isIn(frame, frameCharacters) || isTreeRow(line.mid(at + frame.size())))
        return std::nullopt;
    return at;
}

// A line of spaces and 1 to 6 digits alone: a numbered empty line whose separator (the tab of
// `cat -n`) went with the trailing whitespace.
std::optional<qint64> bareNumber(QStringView line)
{
    qsizetype start = 0;
    while (start < line.size() && line[start] == u' ')
        ++start;
    qsizetype end = start;
    while (end < line.size() && line[end] >= u'0' && line[end] <= u'9')
        ++end;
    qsizetype rest = end;
    while (rest < line.size() && line[rest] == u' ')
        ++rest;
    // The limit of 6 digits matches lineNumberPrefix(). "  12 " gives 12; in "12 a" `rest` stops
    // short of the end and the line gives nothing.
    if (end - start < 1 || end - start > 6 || rest != line.size())
        return std::nullopt;
    return line.mid(start, end - start).toLongLong();
}

// Walks the lines once with one open run and the number that would continue it. Numbers 1, 2, 3,
// 7, 8 give two runs, since 7 closes the first and opens the next itself. Runs of a single line
// are returned too, so callers apply their own minimum. The stored index counts blank lines as
// well and fits the caller's list directly.
std::vector<TextCleaner::Run> runsOf(const std::vector<QStringView> &lines)
{
    std::vector<TextCleaner::Run> runs;
    TextCleaner::Run current;
    qint64 expected = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Blank lines neither join nor end a run: `nl` leaves them unnumbered.
        if (PlainText::isBlank(lines[i]))
            continue;
        auto prefix = TextCleaner::lineNumberPrefix(lines[i]);
        if (!prefix && !current.empty()) {
            // A bare number counts only inside an open run and only when it is the next one due,
            // because a line holding just "42" could as well be content. Its prefix is the whole
            // line, so removal leaves the line empty.
            const auto number = bareNumber(lines[i]);
            if (number && *number == expected)
                prefix = TextCleaner::LineNumber{*number, lines[i].size()};
        }
        if (!prefix) {
            if (!current.empty())
                runs.push_back(std::move(current));
            // A moved-from vector has unspecified content, so it is cleared before it is filled
            // again.
            current.clear();
            continue;
        }
        if (!current.empty() && prefix->number != expected) {
            runs.push_back(std::move(current));
            current.clear();
        }
        current.emplace_back(qsizetype(i), prefix->prefixLength);
        expected = prefix->number + 1;
    }
    if (!current.empty())
        runs.push_back(std::move(current));
    return runs;
}

// The views borrow from the strings in `lines` and must not be used after a line is edited.
// lineNumberRuns() hands out only indices and lengths, which do not depend on them.
std::vector<QStringView> viewsOf(const QStringList &lines)
{
    return std::vector<QStringView>(lines.cbegin(), lines.cend());
}

// The wrap test with the previous line's questions answered by its GluedLine.
bool continues(qsizetype segmentLength, const GluedLine &previous, QStringView next, qsizetype width)
{
    const QStringView unindented = next.mid(PlainText::leadingSpaces(next));
    const Graphemes characters(unindented);
    qsizetype wordEnd = 0;
    while (wordEnd < unindented.size() && !characters.isAt(wordEnd, u" "))
        wordEnd = characters.next(wordEnd);
    if (wordEnd == 0)
        return false;
    // The first word would have fitted at the end of the previous screen line: the author broke it.
    if (segmentLength + 1 + Graphemes::count(unindented.first(wordEnd)) <= width)
        return false;
    if (TextCleaner::isStructural(unindented))
        return false;
    // Line breaks carry meaning in code, so code on either side of the break keeps it.
    if (previous.looksLikeCode() || TextCleaner::looksLikeCode(next))
        return false;
    return !previous.endsInSentenceEnd();
}

} // namespace

QString TextCleaner::Report::plural(qsizetype count, QStringView word)
{
    return PlainText::countPhrase(count, word, word.toString() + QLatin1Char('s'));
}

QStringList TextCleaner::Report::parts() const
{
    QStringList out;
    if (marginLines > 0)
        out << QStringLiteral("Removed the margin from ") + plural(marginLines, u"line");
    if (paddingSpaces > 0)
        out << QStringLiteral("Removed ") + plural(paddingSpaces, u"trailing space");
    if (markers > 0)
        out << QStringLiteral("Removed ") + plural(markers, u"marker");
    if (borders > 0)
        out << QStringLiteral("Removed ") + plural(borders, u"border");
    if (lineNumbers > 0)
        out << QStringLiteral("Removed ") + plural(lineNumbers, u"line number");
    if (rejoinedLines > 0)
        out << QStringLiteral("Rejoined ") + plural(rejoinedLines, u"wrapped line");
    return out;
}

qsizetype TextCleaner::indent(QStringView line)
{
    return PlainText::leadingSpaces(line);
}

// Counts code units back from the end over spaces, tabs and no-break spaces. Each of these is one
// unit, so clean() can pass the count straight to chop().
qsizetype TextCleaner::trailingSpaceCount(QStringView line)
{
    qsizetype count = 0;
    while (count < line.size() && trailingWhitespace.contains(line[line.size() - 1 - count]))
        ++count;
    // A prepended mark before the first of them joins it into another character.
    if (count > 0 && !Graphemes(line).isBoundary(line.size() - count))
        --count;
    return count;
}

QString TextCleaner::stripANSI(const QString &text)
{
    if (!text.contains(QChar(0x1B)))
        return text;
    // Matches ESC, "[", any digits, ";" or "?", and one closing letter, so the 5 characters of a
    // colour code like ESC[31m go as a whole. The expression is built on the first call that gets
    // here and kept for later ones.
    static const IcuRegex escape(QStringLiteral("\x1B\\[[0-9;?]*[A-Za-z]"));
    return escape.replaceAll(text, [](const IcuRegex::Match &) { return QString(); });
}

std::optional<qsizetype> TextCleaner::markerIndex(QStringView line)
{
    const qsizetype at = PlainText::leadingSpaces(line);
    if (at >= line.size())
        return std::nullopt;
    const Graphemes characters(line);
    const qsizetype end = characters.next(at);
    const QStringView character = line.mid(at, end - at);
    if (isIn(character, markerCharacters))
        return at;
    // "└ done" has a marker, but "└── file" is a branch of a tree and stays, as does a "└" that
    // ends the line.
    if (character.size() == 1 && character[0] == spacedMarker && end < line.size() && characters.isAt(end, u" "))
        return at;
    return std::nullopt;
}

// Accepts leading spaces, 1 to 6 digits, spaces and one separator. "  12 → x" gives the number 12
// and the length 2 + 2 + 1 + 1 + 1 = 7. A line that ends before a separator gives nothing;
// runsOf() has bareNumber() for that case.
std::optional<TextCleaner::LineNumber> TextCleaner::lineNumberPrefix(QStringView line)
{
    const Graphemes characters(line);
    const qsizetype size = line.size();
    qsizetype pos = 0;
    qsizetype length = 0; // in characters
    const auto skipSpaces = [&] {
        while (pos < size && characters.isAt(pos, u" ")) {
            ++pos;
            ++length;
        }
    };
    skipSpaces();
    if (pos == size)
        return std::nullopt;
    qint64 number = 0;
    int digits = 0;
    // The loop can take a seventh digit, which is how the check below sees that a number is too
    // long. Stopping there also keeps `number` far from overflow.
    while (pos < size && digits <= 6) {
        const qsizetype end = characters.next(pos);
        const QStringView character = line.mid(pos, end - pos);
        if (!PlainText::isAsciiDigit(character))
            break;
        number = number * 10 + (character[0].unicode() - u'0');
        ++digits;
        ++length;
        pos = end;
    }
    if (digits == 0 || digits > 6 || pos == size)
        return std::nullopt;
    skipSpaces();
    if (pos == size)
        return std::nullopt;
    const qsizetype end = characters.next(pos);
    const QStringView separator = line.mid(pos, end - pos);
    if (!isIn(separator, lineNumberSeparators))
        return std::nullopt;
    // A row of a table whose first column counts 1, 2, 3 is no numbered line: its text holds
    // more column rules.
    if (separator[0] == u'\u2502' && isFramedRow(line.mid(end)))
        return std::nullopt;
    ++length;
    // A tab is the whole gap; a space after it belongs to the line (its indentation).
    if (separator[0] != u'\t' && end < size && characters.isAt(end, u" "))
        ++length;
    return LineNumber{number, length};
}

std::vector<TextCleaner::Run> TextCleaner::lineNumberRuns(const QStringList &lines)
{
    return runsOf(viewsOf(lines));
}

// Grades the text from one pass over its non-blank lines, then tries the strongest evidence first.
// The number runs come last and cost a second pass, made only when nothing earlier has decided.
TextCleaner::Confidence TextCleaner::confidence(QStringView text)
{
    const std::vector<QStringView> lines = splitLines(text);
    qsizetype nonBlank = 0;
    qsizetype padded = 0;
    qsizetype smallestIndent = -1;
    qsizetype onlyLineTrailing = 0;
    bool marker = false;
    bool frame = false;
    for (QStringView line : lines) {
        if (PlainText::isBlank(line))
            continue;
        ++nonBlank;
        const qsizetype trailing = trailingSpaceCount(line);
        // Overwritten by each non-blank line, so it means something only in the test that also
        // asks for `nonBlank == 1`.
        onlyLineTrailing = trailing;
        if (trailing >= 2)
            ++padded;
        marker = marker || markerIndex(line).has_value();
        frame = frame || framePosition(line).has_value() || isBorderLine(line);
        const qsizetype lineIndent = indent(line);
        smallestIndent = smallestIndent < 0 ? lineIndent : std::min(smallestIndent, lineIndent);
    }
    if (nonBlank == 0)
        return Confidence::None;
    // Padding has to show on two lines, since one line with stray spaces at its end proves little.
    // A text with a single non-blank line cannot offer a second one, so there 4 trailing spaces
    // are asked for instead of 2.
    if (padded >= 2 || marker || frame || (nonBlank == 1 && onlyLineTrailing >= 4))
        return Confidence::High;
    // The smallest indent must be exactly 2, so a single unindented line rules this out.
    if (nonBlank >= 2 && smallestIndent == 2)
        return Confidence::Low;
    // The minimum of 3 is the one clean() uses, so a shorter run neither raises the level nor
    // loses its numbers.
    for (const Run &run : runsOf(lines)) {
        if (run.size() >= 3)
            return Confidence::Low;
    }
    return Confidence::None;
}

// Empty lines are left out, since their indent of 0 would force the margin to 0. Lines of spaces
// alone do count, but clean() has already trimmed those to empty lines.
qsizetype TextCleaner::stripMargin(QStringList &lines, Confidence level, Report &report)
{
    std::vector<qsizetype> indices;
    std::vector<qsizetype> indents;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        indices.push_back(i);
        indents.push_back(indent(lines[i]));
    }
    if (indices.empty())
        return 0;
    const qsizetype smallest = *std::min_element(indents.begin(), indents.end());
    qsizetype margin = smallest;
    // Indents 0, 2, 4 have the smallest value 0, but the lines after the first share 2, so the
    // margin becomes 2: the first line stays as it is and the others end at 0 and 2.
    if (level == Confidence::High && indents.size() > 1) {
        // A first line copied from its first character, without the margin the others keep.
        const qsizetype others = *std::min_element(indents.begin() + 1, indents.end());
        if (indents.front() < others)
            margin = others;
    }
    if (margin < 1)
        return 0;
    for (size_t k = 0; k < indices.size(); ++k) {
        if (indents[k] < 1)
            continue;
        // The first line may have less than the margin. With indents 1, 4, 6 at High the margin is
        // 4, and only 1 is taken from the first line.
        lines[indices[k]].remove(0, std::min(margin, indents[k]));
        ++report.marginLines;
    }
    return margin;
}

std::optional<TextCleaner::Result> TextCleaner::clean(const QString &text, Confidence minimum) const
{
    // The levels compare in the order they are declared. None is refused even when the caller's
    // minimum is None.
    const Confidence level = confidence(text);
    if (level == Confidence::None || level < minimum)
        return std::nullopt;

    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized = stripANSI(normalized);
    QStringList lines;
    for (QStringView line : splitLines(normalized))
        lines.append(line.toString());

    Report report;
    qsizetype rawWidth = 0;
    qsizetype paddedLines = 0;
    // The width is measured before the padding goes, because padded lines reach the window's edge,
    // and after the escape sequences are gone, because they take no room on the screen.
    for (const QString &line : std::as_const(lines)) {
        rawWidth = std::max(rawWidth, Graphemes::count(line));
        if (trailingSpaceCount(line) >= 2)
            ++paddedLines;
    }

    // Has to come before the frames: in "│ text │  " the closing "│" is recognised only once it is
    // the last character.
    for (QString &line : lines) {
        const qsizetype trailing = trailingSpaceCount(line);
        line.chop(trailing);
        report.paddingSpaces += int(trailing);
    }

    if (level == Confidence::High) {
        QStringList kept;
        for (QString &line : lines) {
            if (isBorderLine(line))
                ++report.borders;
            else
                kept.append(std::move(line));
        }
        lines = std::move(kept);

        // "│ text   │" becomes "  text". The left frame turns into a space so that the text keeps
        // its column, and the right one goes together with the spaces before it. A line counts
        // once, whether it had one frame or two.
        for (QString &line : lines) {
            const auto at = framePosition(line);
            if (!at)
                continue;
            QString rest = line.mid(*at + 1);
            if (isIn(Graphemes::last(rest), frameCharacters)) {
                rest.chop(1);
                while (Graphemes::endsWith(rest, u" "))
                    rest.chop(1);
            }
            line = QString(*at + 1, u' ') + rest;
            ++report.borders;
        }

        // Runs after the unframing because markerIndex() looks at the first character that is not
        // a space, which would still be the frame. Writing a space over the marker turns "⏺ Done"
        // into "  Done", in line with following lines indented by 2, so stripMargin() can take the
        // same margin from all of them.
        for (QString &line : lines) {
            if (const auto at = markerIndex(line)) {
                line[*at] = u' ';
                ++report.markers;
            }
        }
    }

    // The runs hold indices into `lines`, so this loop may shorten lines but must not add or drop
    // any.
    for (const Run &run : lineNumberRuns(lines)) {
        if (run.size() < 3)
            continue;
        for (const auto &[index, length] : run)
            lines[index].remove(0, length); // digits, spaces and separators are one unit each
        report.lineNumbers += int(run.size());
    }

    const qsizetype margin = stripMargin(lines, level, report);

    if (rejoinWrapped) {
        // `rawWidth` still includes the margin that has just been removed: 80 raw characters with
        // a margin of 2 leave a width of 78. Fewer than two padded lines say nothing reliable
        // about the window.
        const std::optional<qsizetype> knownWidth =
            paddedLines >= 2 ? std::optional<qsizetype>(rawWidth - margin) : std::nullopt;
        lines = rejoin(lines, knownWidth, report);
    }

    if (level == Confidence::High) {
        // Empty lines at the start all go, but one at the end stays because it stands for the
        // final line break: "a", "", "", "" ends as "a", "" and joins to "a\n".
        while (lines.size() > 1 && lines.first().isEmpty())
            lines.removeFirst();
        while (lines.size() >= 2 && lines.last().isEmpty() && lines[lines.size() - 2].isEmpty())
            lines.removeLast();
    }

    QString joined = lines.join(u'\n');
    // Line endings and escape sequences have no counter, so a text in which only those changed
    // gives no result.
    if (joined == text || report == Report{})
        return std::nullopt;
    return Result{std::move(joined), report};
}

// Keeps one paragraph in `open`, which the next line either extends or closes. `lengths` holds the
// screen lines as they came in, so the fit test sees the last screen line and not the growing
// paragraph. A text whose longest line is under 40 comes back unchanged, even with a known width.
QStringList TextCleaner::rejoin(const QStringList &lines, std::optional<qsizetype> knownWidth, Report &report)
{
    if (lines.isEmpty())
        return lines;
    std::vector<qsizetype> lengths;
    lengths.reserve(lines.size());
    for (const QString &line : lines)
        lengths.push_back(Graphemes::count(line));
    const qsizetype longest = *std::max_element(lengths.begin(), lengths.end());
    if (longest < 40)
        return lines;

    qsizetype minimumPrevious = 0;
    if (knownWidth) {
        // A known width of 78 asks for a previous line of at least 66 characters, since a shorter
        // one probably ended by choice.
        minimumPrevious = *knownWidth - 12;
    } else {
        // Without padding the text must show its width by itself.
        const auto nonEmpty = std::count_if(lines.begin(), lines.end(), [](const QString &l) { return !l.isEmpty(); });
        const auto nearlyFull =
            std::count_if(lengths.begin(), lengths.end(), [&](qsizetype length) { return length >= longest - 8; });
        // With a longest line of 80 this asks for two lines of 72 or more and three that are not
        // empty. A line then needs 40 characters before the next can be glued to it.
        if (longest < 50 || nonEmpty < 3 || nearlyFull < 2)
            return lines;
        minimumPrevious = longest / 2;
    }

    QStringList out;
    std::optional<GluedLine> open;
    qsizetype previousLength = 0;
    qsizetype paragraphIndent = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const bool glue = open && !open->isEmpty() && !line.isEmpty() && indent(line) == paragraphIndent
            && previousLength >= minimumPrevious && continues(previousLength, *open, line, longest);
        if (glue) {
            // A long path or link that comes within one character of the longest line was probably
            // cut in the middle, so its rest follows without a space, which would break it.
            const bool cutToken = previousLength >= longest - 1 && open->endsInLongToken();
            open->append(cutToken ? QStringView() : QStringView(u" "), QStringView(line).mid(paragraphIndent));
            ++report.rejoinedLines;
        } else {
            if (open)
                out.append(open->takeText());
            open.emplace(line);
            // For "  - item" this is 2 + 2 = 4, so a continuation must be indented by 4, under the
            // item's text. Gluing leaves the value alone, which holds later continuations to the
            // layout of the first line.
            paragraphIndent = indent(line) + bulletWidth(line);
        }
        previousLength = lengths[i];
    }
    if (open)
        out.append(open->takeText());
    return out;
}

// Applies the wrap test to a single pair of lines. rejoin() calls continues() directly with the
// GluedLine it already holds.
bool TextCleaner::isWrapped(qsizetype segmentLength, QStringView previous, QStringView next, qsizetype width)
{
    return continues(segmentLength, GluedLine(previous.toString()), next, width);
}

// Gives the width of a list marker after the indentation, its space included, or 0 without one: 2
// for "- ", and 2 + 2 = 4 for "12. ".
qsizetype TextCleaner::bulletWidth(QStringView line)
{
    const QStringView text = line.mid(PlainText::leadingSpaces(line));
    for (QStringView marker : {u"- ", u"* ", u"\u2022 ", u"+ "}) {
        if (Graphemes::startsWith(text, marker))
            return 2;
    }
    const Graphemes characters(text);
    qsizetype pos = 0;
    qsizetype digits = 0;
    // Can read a fourth digit, so that "2024. " is seen as too long for a list number and gives 0.
    while (pos < text.size() && digits <= 3) {
        const qsizetype end = characters.next(pos);
        if (!PlainText::isNumeric(text.mid(pos, end - pos)))
            break;
        ++digits;
        pos = end;
    }
    if (digits >= 1 && digits <= 3
        && (Graphemes::startsWith(text.mid(pos), u". ") || Graphemes::startsWith(text.mid(pos), u") ")))
        return digits + 2;
    return 0;
}

// The prefixes are compared at the very start of the line, so the caller has to remove the
// indentation first, as continues() does.
bool TextCleaner::isStructural(QStringView line)
{
    if (bulletWidth(line) > 0)
        return true;
    for (QStringView prefix : {u"#", u">", u"|", u"```", u"$ ", u"% ", u"\u276F", u"\u2192"}) {
        if (Graphemes::startsWith(line, prefix))
            return true;
    }
    return false;
}

bool TextCleaner::looksLikeCode(QStringView line)
{
    const QStringView trimmed = PlainText::trimmed(line);
    if (trimmed.isEmpty())
        return false;
    if (isIn(Graphemes::last(trimmed), u"{};("))
        return true;
    for (QStringView start : {u"}", u"//", u"import ", u"def ", u"func "}) {
        if (Graphemes::startsWith(trimmed, start))
            return true;
    }
    const bool equals = trimmed.contains(u'='); // a quick scan before the searches below
    // "x = 1" counts as code, but "Set x = 1. Then run it" does not, because ". " suggests prose.
    if (equals && Graphemes::contains(trimmed, u" = ") && !Graphemes::contains(trimmed, u". "))
        return true;
    return (equals && Graphemes::contains(trimmed, u"=>"))
        || (trimmed.contains(u'-') && Graphemes::contains(trimmed, u"->"));
}

bool TextCleaner::endsInLongToken(QStringView line)
{
    // The last piece of the line split at spaces, empty pieces dropped.
    const Graphemes characters(line);
    qsizetype pieceStart = 0;
    qsizetype pieceEnd = 0;
    qsizetype start = 0;
    for (qsizetype pos = 0; pos < line.size();) {
        const qsizetype end = characters.next(pos);
        // A space closes a piece only when something stands before it, so doubled or trailing
        // spaces do not displace the last real piece: "see a/b  " still ends in "a/b".
        if (isSpace(line.mid(pos, end - pos))) {
            if (pos > start) {
                pieceStart = start;
                pieceEnd = pos;
            }
            start = end;
        }
        pos = end;
    }
    if (line.size() > start) {
        pieceStart = start;
        pieceEnd = line.size();
    }
    if (pieceEnd == pieceStart)
        return false;
    const QStringView piece = line.mid(pieceStart, pieceEnd - pieceStart);
    if (Graphemes::contains(piece, u"://"))
        return true;
    // A slash alone proves little: "and/or" fails with 6 characters, while "src/core/main.cpp"
    // passes with 17.
    return Graphemes::contains(piece, u"/") && Graphemes::count(piece) >= 15;
}
