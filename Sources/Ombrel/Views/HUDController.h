#pragma once

#include "HUDWindow.h"
#include "HeadsUp.h"

#include <QObject>
#include <QStringList>

// The heads-up display that follows a masked paste: the kit's display window near the top of the
// screen under the pointer, which stays 2.5 s and fades away; with reduced motion it shows and
// goes at once.
class HUDController : public QObject, public HeadsUp
{
    Q_OBJECT

public:
    static constexpr HUDWindow::Style style{.edge = HUDWindow::Edge::Top, .margin = 14, .slide = 6, .fadeIn = 0.2,
                                            .hold = 2.5, .fadeOut = 0.18, .fadesWithReducedMotion = false};

    explicit HUDController(Scheduler &scheduler, QObject *parent = nullptr);

    void show(qint64 count, const QStringList &labels) override;
    void showUnchecked() override;

    HUDWindow &window() { return m_window; }

private:
    HUDWindow m_window;
};
