#pragma once

#include <QStringList>

// The heads-up display that follows a paste, as the engine's wiring sees it. The tool's views
// draw it (HUDController); without them, as in the engine's tests, nothing is shown.
class HeadsUp
{
public:
    virtual ~HeadsUp() = default;

    virtual void show(qint64 count, const QStringList &labels) = 0;
    // The paste went through unchecked because checking took too long.
    virtual void showUnchecked() = 0;
};
