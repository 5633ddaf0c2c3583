/*
 * Keeps virtual time: after() files work under a due time read from the shared clock, and
 * advance() steps that clock from one due time to the next, running the work on the caller's
 * thread. With calls due in 2 s and 5 s, advance(3) runs the first at 2 s, leaves the clock at 3 s
 * and keeps the second waiting.
 */
#include "FakeScheduler.h"

#include <algorithm>

ScheduledCall FakeScheduler::after(double seconds, std::function<void()> work)
{
    auto state = std::make_shared<ScheduledCall::State>();
    m_entries.push_back({m_clock.now().addMSecs(qint64(std::max(0.0, seconds) * 1000.0)), m_nextOrder++,
                         std::move(work), state});
    return ScheduledCall(state);
}

void FakeScheduler::advance(double seconds)
{
    const QDateTime end = m_clock.now().addMSecs(qint64(seconds * 1000.0));
    for (;;) {
        std::erase_if(m_entries, [](const Entry &e) { return e.state->cancelled || e.state->done; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_entries.end() || next->due > end)
            break;
        // Taken out before it runs, because the work may call after() and grow m_entries, which
        // would invalidate next.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        if (entry.due > m_clock.now())
            m_clock.set(entry.due);
        entry.state->done = true;
        entry.work();
    }
    m_clock.set(end);
}

int FakeScheduler::pendingCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const Entry &e) { return !e.state->cancelled && !e.state->done; }));
}
