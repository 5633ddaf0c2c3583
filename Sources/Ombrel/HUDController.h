#pragma once

#include "HeadsUp.h"
#include "Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>

class QQmlEngine;

// The heads-up display that follows a masked paste: a small window near the top of the screen
// under the pointer that takes no focus, lets every click through, stays 2.5 s and fades away.
// One window, made at the first show and reused; a show while it is up refreshes it in place.
// Whether to animate is asked of the desktop once, when the display is made, so no paste waits
// on the desktop's settings service.
class HUDController : public QObject, public HeadsUp
{
    Q_OBJECT

public:
    static constexpr double duration = 2.5;
    static constexpr int topMargin = 14;
    static constexpr int slide = 6; // the display comes down this far as it fades in

    explicit HUDController(Scheduler &scheduler, QObject *parent = nullptr);
    ~HUDController() override;

    void show(qint64 count, const QStringList &labels) override;
    void showUnchecked() override;

    QQuickWindow *window() const { return m_window; }

    // Where a display of `size` goes: centred at the top of `visibleArea` (the usable part of
    // the screen under the pointer), 14 points below its top; a 1440 × 900 area at the origin
    // when there is no screen at all.
    static QRect targetFrame(const QSize &size, const std::optional<QRect> &visibleArea);
    // The usable area of the screen under the pointer, else of the primary screen.
    static std::optional<QRect> visibleAreaUnderPointer();

private:
    void present(const QString &title, const QString &detail);
    bool makeWindow();

    Scheduler &m_scheduler;
    const bool m_reduceMotion;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    ScheduledCall m_hide;
};
