#pragma once

#include "Scheduler.h"

#include <QObject>

// The real scheduler: one single-shot QTimer per call, on the thread that owns the scheduler.
class TimerScheduler final : public QObject, public Scheduler
{
    Q_OBJECT
public:
    using QObject::QObject;
    ScheduledCall after(double seconds, std::function<void()> work) override;
};
