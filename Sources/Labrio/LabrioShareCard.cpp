/*
 * Turns the suite's statistics into the wording and numbers of a weekly share card, or an empty
 * card without statistics.
 */
#include "LabrioShareCard.h"

#include "QuilloStats.h"

ShareCardContent LabrioShareCard::weekly(QuilloStats *stats) const
{
    if (!stats)
        return {};
    return ShareCardContent::weekly(
        *stats, [](qint64 n) { return n == 1 ? QStringLiteral("screenshot") : QStringLiteral("screenshots"); },
        QStringLiteral("renamed"));
}
