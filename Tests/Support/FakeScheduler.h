#pragma once

#include "FakeClock.h"
#include "Scheduler.h"

#include <vector>

// Runs scheduled calls only when the test advances time; the clock it was given moves with it.
class FakeScheduler final : public Scheduler
{
public:
    explicit FakeScheduler(FakeClock &clock) : m_clock(clock) {}

    ScheduledCall after(double seconds, std::function<void()> work) override;

    // Moves the clock forward by `seconds`, running every call that falls due on the way, in due
    // order (calls scheduled meanwhile included).
    void advance(double seconds);
    // Calls scheduled and still waiting.
    int pendingCount() const;

private:
    struct Entry
    {
        QDateTime due;
        quint64 order;
        std::function<void()> work;
        std::shared_ptr<ScheduledCall::State> state;
    };

    FakeClock &m_clock;
    std::vector<Entry> m_entries;
    quint64 m_nextOrder = 0;
};
