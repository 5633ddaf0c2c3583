#pragma once

#include <QString>
#include <QStringList>

// The words of the heads-up display that follows a masked paste; the panel's rows reuse the
// labels line.
class HUDView
{
public:
    HUDView() = delete;

    // "1 secret masked", "2 secrets masked" (and "0 secrets masked").
    static QString title(qint64 count);
    // The first three labels joined by " · ", then " · +<n> more" for the rest.
    static QString kinds(const QStringList &labels);
    // The display for a paste that went through unchecked because checking took too long.
    static QString uncheckedTitle();
    static QString uncheckedDetail();
};
