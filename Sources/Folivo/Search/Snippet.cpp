/*
 * Squeezes the text, takes the earliest query word in it as anchor, cuts a window of characters
 * around that and then searches the finished excerpt afresh, so the ranges count from the
 * excerpt's own start, ellipsis included. Strings are cut by UTF-16 units while positions are
 * counted in characters; the boundary tables turn one into the other. Folded copies serve only for
 * finding, and places in them are used only while the character counts agree.
 */
#include "Snippet.h"

#include "Graphemes.h"
#include "SearchText.h"

#include <algorithm>

namespace Snippet {

namespace {

// Code-unit offsets of every character start, and the text's size at the end.
std::vector<qsizetype> boundaries(const QString &text)
{
    std::vector<qsizetype> out;
    out.reserve(size_t(text.size()) + 1);
    const Graphemes g(text);
    for (qsizetype pos = 0; pos < text.size(); pos = g.next(pos))
        out.push_back(pos);
    out.push_back(text.size());
    return out;
}

// An offset inside a character gives the next one: with bounds 0, 2, 3, offsets 1 and 2 both give
// 1.
qsizetype characterAt(const std::vector<qsizetype> &bounds, qsizetype unitOffset)
{
    return qsizetype(std::lower_bound(bounds.begin(), bounds.end(), unitOffset) - bounds.begin());
}

} // namespace

Result make(const QString &text, const QStringList &words, qsizetype radius)
{
    const QString s = SearchText::squeezed(text);
    if (s.isEmpty())
        return {};
    const std::vector<qsizetype> sBounds = boundaries(s);
    const qsizetype sCount = qsizetype(sBounds.size()) - 1;

    qsizetype anchor = 0;
    if (!words.isEmpty()) {
        const QString foldedS = SearchText::folded(s);
        const std::vector<qsizetype> foldedBounds = boundaries(foldedS);
        const Graphemes g(foldedS);
        qsizetype earliest = -1;
        // Only where folding kept every character are places in both texts the same.
        for (const QString &word : qsizetype(foldedBounds.size()) - 1 == sCount ? words : QStringList()) {
            const qsizetype at = g.indexOf(word);
            if (at >= 0) {
                const qsizetype character = characterAt(foldedBounds, at);
                earliest = earliest < 0 ? character : std::min(earliest, character);
            }
        }
        anchor = std::max<qsizetype>(earliest, 0);
    }

    // In a long text with radius 60, an anchor at 100 gives a window from 80 to 200; one at 10
    // gives start -10, so the window runs from 0 to 120 without a leading ellipsis.
    const qsizetype start = anchor - radius / 3;
    const qsizetype from = std::max<qsizetype>(start, 0);
    const qsizetype to = std::min(from + 2 * radius, sCount);
    QString window = from < to ? s.mid(sBounds[size_t(from)], sBounds[size_t(to)] - sBounds[size_t(from)]) : QString();

    QString excerpt;
    if (start > 0) {
        // The cut may fall inside a word, so what stands before the first space is dropped.
        const qsizetype space = window.indexOf(u' ');
        window = space < 0 ? QString() : window.mid(space);
        while (window.startsWith(u' '))
            window.remove(0, 1);
        while (window.endsWith(u' '))
            window.chop(1);
        excerpt = QStringLiteral("…");
    }
    excerpt += window;
    if (to < sCount)
        excerpt += QStringLiteral("…");

    Result result{excerpt, {}};
    const QString foldedText = SearchText::folded(excerpt);
    const std::vector<qsizetype> bounds = boundaries(foldedText);
    const qsizetype count = qsizetype(bounds.size()) - 1;
    if (count != Graphemes::count(excerpt))
        return result;
    const Graphemes g(foldedText);
    for (const QString &word : words) {
        // The search below steps on by the word's size, so an empty word would not move it.
        if (word.isEmpty())
            continue;
        const qsizetype length = Graphemes::count(word);
        for (qsizetype at = g.indexOf(word); at >= 0; at = g.indexOf(word, at + word.size())) {
            const qsizetype first = characterAt(bounds, at);
            result.ranges.push_back({first, std::min(first + length, count)});
        }
    }
    // Ranges are gathered word by word; those with the same start keep the order of the words.
    std::stable_sort(result.ranges.begin(), result.ranges.end(),
                     [](const Range &a, const Range &b) { return a.start < b.start; });
    return result;
}

} // namespace Snippet
