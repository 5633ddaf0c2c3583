/*
 * Words what the user reads after a paste, masked or unchecked, from plain values and without
 * state.
 */
#include "HUDView.h"

QString HUDView::title(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 secret masked");
    return QString::number(count) + QStringLiteral(" secrets masked");
}

QString HUDView::kinds(const QStringList &labels)
{
    const QString separator = QStringLiteral(" \u00B7 ");
    QString text = labels.mid(0, 3).join(separator);
    // Five labels give the first three and "+2 more"; mid(0, 3) has already taken a shorter list
    // whole.
    if (labels.size() >= 4)
        text += separator + QLatin1Char('+') + QString::number(labels.size() - 3) + QStringLiteral(" more");
    return text;
}

QString HUDView::uncheckedTitle()
{
    return QStringLiteral("Paste not checked");
}

QString HUDView::uncheckedDetail()
{
    return QStringLiteral("Checking took too long, so it went through as copied");
}
