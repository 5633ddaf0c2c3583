#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

class QQuickWindow;

// What a reader sees of a page as drawn: every visible text against what lies behind it, every
// check box, switch and segment in its on state against its off state, each scroll bar against
// the page, and no control or tooltip drawn by Qt's own Quick Controls style instead of the kit's. Used on
// every page the screenshot programs draw, so a page that grows unreadable in one scheme fails
// there. The checks follow WCAG AA: 4.5:1 for text (3:1 for large text), 3:1 for controls and
// their states.
namespace PageLook {

inline constexpr double textContrast = 4.5;
inline constexpr double largeTextContrast = 3.0;
inline constexpr double controlContrast = 3.0;

// The WCAG contrast ratio of two opaque colours, 1 to 21.
double contrast(const QColor &a, const QColor &b);
// `ink` laid over `paper` at its alpha times `opacity`.
QColor over(const QColor &ink, const QColor &paper, double opacity = 1.0);
// The colour most pixels of `area` have in `image` (invalid when the area holds none).
QColor dominant(const QImage &image, const QRect &area);

// A tooltip's faults: drawn by Qt's own style, or its words under 4.5:1 on its card (the card laid
// over `page`, the window's colour). Read from its parts, so a tooltip not shown is checked too.
QStringList tipFaults(const QObject &tip, const QColor &page);

// Every fault of look on the window's page, one readable line each; empty when the page passes.
// Under a modal dialog's shade only the dialog is read (the page beneath is meant to recede),
// though a control there in Qt's own style is still a fault.
// The window is drawn several times (texts hidden, each switch turned over and back); every item
// is left as it was.
QStringList check(QQuickWindow &window);

}
