/*
 * Stores one QDateTime that now() hands out unchanged until set() or advance() replaces it.
 */
#pragma once

#include "Clock.h"

// A clock that moves only when told.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2025, 3, 5), QTime(12, 0)))
        : m_now(std::move(start)) {}

    QDateTime now() const override { return m_now; }
    void set(const QDateTime &time) { m_now = time; }
    // Cut to whole milliseconds: 1.5 adds 1500, 0.0004 adds nothing.
    void advance(double seconds) { m_now = m_now.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime m_now;
};
