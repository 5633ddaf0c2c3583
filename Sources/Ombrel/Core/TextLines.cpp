/*
 * Splits a text once into line records sorted by offset, which the lookups then search by
 * bisection. The records hold offsets only, so the text itself is not needed after construction.
 */
#include "TextLines.h"

#include <algorithm>

TextLines::TextLines(QStringView text)
    : m_length(text.size())
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r' && c != 0x85 && c != 0x2028 && c != 0x2029)
            continue;
        // CR LF is taken as one break: "a\r\nb" gives the lines (0, 1, 3) and (3, 4, 4).
        qsizetype end = i + 1;
        if (c == u'\r' && end < text.size() && text[end] == u'\n')
            ++end;
        m_lines.push_back({ start, i, end });
        start = end;
        // The loop's own increment then lands on the start of the next line.
        i = end - 1;
    }
    if (start < text.size())
        m_lines.push_back({ start, text.size(), text.size() });
    for (const Line &line : m_lines)
        m_longest = std::max(m_longest, line.contentEnd - line.start);
}

const TextLines::Line *TextLines::next(const Line *line) const
{
    // The comparison is by address, so `line` has to point into this object's own lines.
    if (!line || line + 1 == m_lines.data() + m_lines.size())
        return nullptr;
    return line + 1;
}

const TextLines::Line *TextLines::lineAt(qsizetype location) const
{
    // The first line that ends after `location`.
    auto it = std::upper_bound(
        m_lines.begin(), m_lines.end(), location, [](qsizetype at, const Line &line) { return at < line.end; });
    return it == m_lines.end() ? nullptr : &*it;
}

std::pair<qsizetype, qsizetype> TextLines::lineRange(qsizetype location) const
{
    if (const Line *line = lineAt(location))
        return { line->start, line->end };
    // At the very end: the last line when it has no break, else the empty line after the break.
    if (!m_lines.empty() && m_lines.back().contentEnd == m_length)
        return { m_lines.back().start, m_length };
    return { m_length, m_length };
}

std::pair<qsizetype, qsizetype> TextLines::lineRange(qsizetype location, qsizetype length) const
{
    const auto first = lineRange(location);
    if (length <= 0)
        return first;
    // Looks up the last character inside the range, so a range ending right after a break does not
    // take in the next line: (0, 2) in "a\nb" gives (0, 2).
    const auto last = lineRange(location + length - 1);
    return { first.first, std::max(first.second, last.second) };
}
