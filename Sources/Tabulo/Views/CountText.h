#pragma once

#include <QString>

// A count and its word: "1 file", "3 files". The singular is used exactly when the count is 1.
namespace CountText {
inline QString word(qint64 n, const QString &one, const QString &many)
{
    return n == 1 ? one : many;
}
inline QString of(qint64 n, const QString &one, const QString &many)
{
    return QString::number(n) + QLatin1Char(' ') + word(n, one, many);
}
inline QString files(qint64 n)
{
    return of(n, QStringLiteral("file"), QStringLiteral("files"));
}
}
