#pragma once

#include "HUDWindow.h"
#include "PlaudaParts.h"

// The capsule that confirms a gesture: the kit's display window centred 96 points above the
// bottom of the usable area of the screen under the pointer. It rises 8 points while it fades in
// over 0.18 s (only fades with reduced motion) and fades out over 0.25 s from 1.2 s after the
// last show.
class PlaudaHUD final : public CueHeadsUp
{
public:
    static constexpr HUDWindow::Style style{.edge = HUDWindow::Edge::Bottom, .margin = 96, .slide = 8, .fadeIn = 0.18,
                                            .hold = 1.2, .fadeOut = 0.25, .fadesWithReducedMotion = true};
    static QUrl view() { return QUrl(QStringLiteral("qrc:/qt/qml/Plauda/qml/HUDView.qml")); }

    explicit PlaudaHUD(Scheduler &scheduler) : m_window(scheduler, view(), style) {}

    void show(const HUDContent &content) override
    {
        m_window.show({{QStringLiteral("symbol"), content.symbol},
                       {QStringLiteral("title"), content.title},
                       {QStringLiteral("detail"), content.detail}});
    }
    HUDWindow &window() { return m_window; }

private:
    HUDWindow m_window;
};
