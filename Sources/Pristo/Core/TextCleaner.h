#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

// Turns text copied out of a terminal (or an editor's terminal pane) into the text the user meant
// to copy. Terminal programs and the coding assistants that run in them pad lines to the window
// width, indent everything by a common margin, draw frames and rules, put status markers in front
// of lines, number lines in a gutter, colour text with escape sequences and break long lines at
// the window edge. The cleaner first measures how sure it is that the text is such output, refuses
// below the caller's minimum, and then undoes each decoration in a fixed order, counting what it
// removed.
//
// Lengths, indents and widths are in characters (grapheme clusters); a space is U+0020 alone.
// Everything is a pure function of its arguments.
struct TextCleaner
{
    enum class Confidence { None, Low, High };

    struct Report
    {
        int marginLines = 0; // lines that lost the common left margin
        int paddingSpaces = 0; // trailing whitespace characters removed, over all lines
        int markers = 0; // lines whose status marker was replaced
        int borders = 0; // border lines dropped and framed lines unframed
        int lineNumbers = 0; // lines that lost their line-number prefix
        int rejoinedLines = 0; // lines glued onto the line before them

        // One sentence per counter above 0, in the order of the counters.
        QStringList parts() const;
        static QString plural(qsizetype count, QStringView word);
        bool operator==(const Report &) const = default;
    };

    struct Result
    {
        QString text;
        Report report;
        bool operator==(const Result &) const = default;
    };

    struct LineNumber
    {
        qint64 number = 0;
        qsizetype prefixLength = 0; // characters up to the separator, and one space after it
        bool operator==(const LineNumber &) const = default;
    };

    // A block of consecutively numbered lines: (line index, prefix length) per line.
    using Run = std::vector<std::pair<qsizetype, qsizetype>>;

    bool rejoinWrapped = false;

    // The cleaned text and what changed, or nothing when the text is not sure enough to be
    // terminal output, or nothing changed.
    std::optional<Result> clean(const QString &text, Confidence minimum) const;

    static Confidence confidence(QStringView text);

    static qsizetype indent(QStringView line);
    static qsizetype trailingSpaceCount(QStringView line);
    static QString stripANSI(const QString &text);
    // Position (in characters) of the line's status marker.
    static std::optional<qsizetype> markerIndex(QStringView line);
    static std::optional<LineNumber> lineNumberPrefix(QStringView line);
    static std::vector<Run> lineNumberRuns(const QStringList &lines);
    // Removes the common left margin in place; returns its width.
    static qsizetype stripMargin(QStringList &lines, Confidence level, Report &report);

    // Wrapped-line rejoining: glues the pieces of lines that the terminal broke at its edge.
    static QStringList rejoin(const QStringList &lines, std::optional<qsizetype> knownWidth, Report &report);
    static bool isWrapped(qsizetype segmentLength, QStringView previous, QStringView next, qsizetype width);
    static qsizetype bulletWidth(QStringView line);
    static bool isStructural(QStringView line);
    static bool looksLikeCode(QStringView line);
    static bool endsInLongToken(QStringView line);
};
