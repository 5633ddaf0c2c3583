#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A short excerpt of one slide text around the first place a query word stands, with the places
// of every query word in it. Positions count user-perceived characters.
namespace Snippet {

struct Range
{
    qsizetype start = 0;
    qsizetype end = 0; // exclusive

    friend bool operator==(const Range &, const Range &) = default;
};

struct Result
{
    QString text;
    std::vector<Range> ranges; // sorted by start

    friend bool operator==(const Result &, const Result &) = default;
};

// `words` are folded already (as SearchIndex::tokens gives them); the window holds up to
// 2 × `radius` characters and starts radius / 3 before the first word found.
Result make(const QString &text, const QStringList &words, qsizetype radius);

} // namespace Snippet
