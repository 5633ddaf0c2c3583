/*
 * Words the week's count for the share card, with the singular for exactly 1: 0 gives "copies".
 */
#include "PristoShareCard.h"

#include "QuilloStats.h"

ShareCardContent PristoShareCard::weekly(QuilloStats *stats) const
{
    // A view may ask before it has statistics; it then gets an empty card.
    if (!stats)
        return {};
    return ShareCardContent::weekly(
        *stats, [](qint64 n) { return n == 1 ? QStringLiteral("copy") : QStringLiteral("copies"); }, QStringLiteral("cleaned"));
}
