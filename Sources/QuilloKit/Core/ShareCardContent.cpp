/*
 * Turns the counts of a QuilloStats into finished, locale-formatted text for a card. weekly()
 * fills the strings once, so a card does not follow later changes, and isEmpty() and summary()
 * judge by those strings.
 */
#include "ShareCardContent.h"

#include "QuilloStats.h"

#include <QLocale>

namespace {
QString formatted(qint64 n)
{
    return QLocale().toString(n);
}
}

bool ShareCardContent::isEmpty() const
{
    return number == QStringLiteral("0") || number == QStringLiteral("\u2013");
}

QString ShareCardContent::summary() const
{
    if (isEmpty())
        return QStringLiteral("Nothing counted yet. Numbers start from this version.");
    return eyebrow + QStringLiteral(": ") + number + QLatin1Char(' ') + label;
}

ShareCardContent ShareCardContent::weekly(const QuilloStats &stats, const std::function<QString(qint64)> &unit,
                                          const QString &verb)
{
    const qint64 week = stats.thisWeek();
    const bool thisWeek = week > 0;
    // With nothing this week and 120 in all, the card reads "So far" and 120.
    const qint64 n = thisWeek ? week : stats.total();
    ShareCardContent content;
    content.eyebrow = thisWeek ? QStringLiteral("This week") : QStringLiteral("So far");
    content.number = formatted(n);
    // The unit is asked with the number shown, so its wording can match singular or plural.
    content.label = unit(n) + QLatin1Char(' ') + verb;
    content.rows = {{QStringLiteral("Today"), formatted(stats.count(1))},
                    {QStringLiteral("Last 30 days"), formatted(stats.count(30))},
                    {QStringLiteral("All time"), formatted(stats.total())}};
    return content;
}
