/*
 * Holds a lock flag and turns the test's calls into session signals; sleep() and wake() leave the
 * flag alone.
 */
#pragma once

#include "SessionEvents.h"

// A session the test locks, puts to sleep and wakes.
class FakeSessionEvents final : public SessionEvents
{
public:
    QString reason;

    bool isLocked() const override { return m_locked; }
    QString unavailableReason() const override { return reason; }

    void setLocked(bool locked)
    {
        if (locked == m_locked)
            return;
        // Stored before the signal, so a directly connected slot reads the new state.
        m_locked = locked;
        Q_EMIT lockedChanged();
    }
    void sleep() { Q_EMIT willSleep(); }
    void wake() { Q_EMIT didWake(); }

private:
    bool m_locked = false;
};
