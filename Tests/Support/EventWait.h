#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// How tests wait for state they can see: Qt's events are served meanwhile (a program the test
// started may be talking to us), and the deadline is one for a busy machine, never a fixed sleep.
namespace EventWait {

// Serves Qt's events until `done` holds or the time is up; whether it held.
inline bool until(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace EventWait
