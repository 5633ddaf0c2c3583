#pragma once

#include "Scheduler.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

// The window part of the tools' heads-up displays: a small frameless window on the screen under
// the pointer that takes no focus, lets every click through to the windows beneath and stays
// above the others on every workspace. One window, made at the first show and reused; a show
// while it is up replaces what it says in place and restarts its time. The timing runs on the
// Scheduler (fading in, held, fading out, hidden), the window only draws the phase it is in.
// Whether the desktop reduces motion is asked once, when the display is made, so no show waits
// on the desktop's settings service.
class HUDWindow : public QObject
{
    Q_OBJECT

public:
    enum class Edge { Top, Bottom };
    enum class Phase { Hidden, FadingIn, Shown, FadingOut };

    // Where the display sits and how it comes and goes. Times are in seconds, sizes in points.
    struct Style
    {
        Edge edge = Edge::Top;
        int margin = 0;        // from that edge of the screen's usable area
        int slide = 0;         // how far it moves towards its place while it fades in
        double fadeIn = 0.2;
        double hold = 2.5;     // from the last show to the start of the fade-out
        double fadeOut = 0.18;
        // With reduced motion: false shows and hides at once; true still fades, without moving.
        bool fadesWithReducedMotion = false;
    };

    // `view` is the QML component of what the display says; it is given the properties of each show.
    HUDWindow(Scheduler &scheduler, QUrl view, Style style, QObject *parent = nullptr);
    HUDWindow(Scheduler &scheduler, QUrl view, Style style, bool reduceMotion, QObject *parent = nullptr);
    ~HUDWindow() override;

    void show(const QVariantMap &properties);

    Phase phase() const { return m_phase; }
    const Style &style() const { return m_style; }
    // The window, once a show made it; null without a graphical application.
    QQuickWindow *window() const;

    // Where a display of `size` goes inside `visibleArea`: centred, `margin` points from the chosen
    // edge; a 1440 × 900 area at the origin when there is no screen at all.
    static QRect targetFrame(const QSize &size, const std::optional<QRect> &visibleArea, const Style &style);
    // The usable area of the first screen whose frame holds `point`, else of the first screen.
    struct Screen
    {
        QRect frame;
        QRect available;
    };
    static std::optional<QRect> visibleArea(const QPoint &point, const QList<Screen> &screens);
    // The same for the pointer and the screens of this session.
    static std::optional<QRect> visibleAreaUnderPointer();

Q_SIGNALS:
    void phaseChanged();

private:
    bool makeWindow();
    void setPhase(Phase phase);

    Scheduler &m_scheduler;
    const QUrl m_view;
    const Style m_style;
    const bool m_reduceMotion;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    Phase m_phase = Phase::Hidden;
    ScheduledCall m_settle; // the end of the fade-in
    ScheduledCall m_hold;   // the start of the fade-out
    ScheduledCall m_gone;   // its end
};
