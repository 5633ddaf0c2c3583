/*
 * Words the week's share row from the stats it is handed, and gives empty content for null.
 */
#include "KadrixShareCard.h"

#include "QuilloStats.h"

ShareCardContent KadrixShareCard::weekly(QuilloStats *stats) const
{
    if (!stats)
        return {};
    return ShareCardContent::weekly(
        *stats, [](qint64 n) { return n == 1 ? QStringLiteral("screenshot") : QStringLiteral("screenshots"); },
        QStringLiteral("pasted"));
}
