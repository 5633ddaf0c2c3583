#pragma once

// How long the GUI thread went without turning its event loop: a 1 ms timer on it notes the gaps
// between its ticks, and the longest gap is the longest time a click or a repaint had to wait.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class GuiStallMeter
{
public:
    GuiStallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
    }

    // Measures from now on.
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_tick.start();
    }
    // A moment the loop turned that the timer may not see (the slot that ends the measure).
    void note()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    void stop()
    {
        note();
        m_tick.stop();
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
