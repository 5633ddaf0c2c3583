#pragma once

#include <QStringView>

#include <vector>

// The lines of a text as the scanner reads them: a line ends at LF, CR, CR LF, U+0085, U+2028 or
// U+2029, the break belonging to the line before it. Built in one pass, so that finding the line
// of an offset costs a binary search even when the text is one long line with many secrets.
class TextLines {
public:
    struct Line {
        qsizetype start = 0;
        qsizetype contentEnd = 0; // where the line break starts
        qsizetype end = 0; // after the line break
    };

    explicit TextLines(QStringView text);

    // The line holding `location`, break included, as (start, end). At the very end of a text
    // that ends with a break, the empty range there.
    std::pair<qsizetype, qsizetype> lineRange(qsizetype location) const;
    // From the start of the line of `location` to the end of the line of `location + length`.
    std::pair<qsizetype, qsizetype> lineRange(qsizetype location, qsizetype length) const;

    // Every line in order; a text that ends with a break has no empty line after it.
    const std::vector<Line> &lines() const { return m_lines; }
    // The line holding `location` (its break included), or null past the last line's break.
    const Line *lineAt(qsizetype location) const;
    // The line after `line`, or null.
    const Line *next(const Line *line) const;
    // The length of the longest line, without its break.
    qsizetype longest() const { return m_longest; }

private:
    qsizetype m_length = 0;
    qsizetype m_longest = 0;
    std::vector<Line> m_lines;
};
