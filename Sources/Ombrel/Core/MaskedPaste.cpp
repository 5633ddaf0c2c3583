/*
 * Words one masked paste for display, taking its labels line from HUDView so that lists shorten
 * alike wherever they are shown.
 */
#include "MaskedPaste.h"

#include "HUDView.h"
#include "RelativeDate.h"

QString MaskedPaste::kinds() const
{
    return HUDView::kinds(labels);
}

QString MaskedPaste::detail(const QDateTime &now) const
{
    const QString separator = QStringLiteral(" \u00B7 ");
    const QString secrets = count == 1 ? QStringLiteral("1 secret") : QString::number(count) + QStringLiteral(" secrets");
    return secrets + separator + appName + separator + RelativeDate::text(date, now);
}
