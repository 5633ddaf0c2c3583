#pragma once

#include <QStringView>

// `text` without the characters at either end for which `drop` holds: the text passes each trim
// by their own idea of a blank (spaces and tabs, line breaks too, or Unicode's line spaces).
template <class Predicate>
QStringView trimmedBy(QStringView text, Predicate drop)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text[start]))
        ++start;
    while (end > start && drop(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}
