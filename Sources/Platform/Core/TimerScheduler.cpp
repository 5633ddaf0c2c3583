/*
 * Turns each request into a single-shot timer plus a state shared with the returned handle. Firing
 * marks the state done before the work runs; cancelling stops the timer.
 */
#include "TimerScheduler.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

ScheduledCall TimerScheduler::after(double seconds, std::function<void()> work)
{
    auto state = std::make_shared<ScheduledCall::State>();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The scheduler owns the timer, so a handle that outlives it finds null here.
    QPointer<QTimer> guard(timer);
    state->onCancel = [guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
    std::weak_ptr<ScheduledCall::State> weak = state;
    connect(timer, &QTimer::timeout, this, [weak, timer, work = std::move(work)] {
        timer->deleteLater();
        auto s = weak.lock();
        if (!s || s->cancelled || s->done)
            return;
        s->done = true;
        s->onCancel = nullptr;
        work();
    });
    // A NaN or infinite delay becomes 0; the cap keeps the milliseconds within an int.
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2.0e9) : 0.0;
    timer->start(static_cast<int>(std::llround(ms)));
    return ScheduledCall(std::move(state));
}
