/*
 * Answers window questions from a table keyed by process id and keeps the change callbacks in a
 * map keyed by watch number. A watch lasts as long as the object watchActiveWindow() returns,
 * whose destructor takes its callback out of the map.
 */
#pragma once

#include "WindowInspector.h"

#include <QHash>

#include <map>

// Windows the test describes by process id; counts how often each part was read. activate()
// tells the watchers that another window is active.
class FakeWindowInspector final : public WindowInspector
{
public:
    QHash<qint32, WindowInspector::Info> windows;
    int titleReads = 0;
    int urlReads = 0;
    std::optional<QDeadlineTimer> lastDeadline;

    std::optional<QString> windowTitle(qint32 pid) override
    {
        ++titleReads;
        // An unknown pid reads as a default Info, and the read is still counted.
        return windows.value(pid).title;
    }
    std::optional<QUrl> pageUrl(qint32 pid, const QDeadlineTimer &deadline) override
    {
        ++urlReads;
        lastDeadline = deadline;
        return windows.value(pid).url;
    }
    std::unique_ptr<ActiveWindowWatch> watchActiveWindow(std::function<void()> onChange) override
    {
        const int id = m_nextWatch++;
        m_watchers[id] = std::move(onChange);
        return std::make_unique<Watch>(m_watchers, id);
    }

    void activate()
    {
        // Iterates over a copy, since a callback may add or drop watches. One dropped during the
        // round is skipped by the lookup below; one added waits for the next activate().
        const auto watchers = m_watchers;
        for (const auto &[id, call] : watchers) {
            if (m_watchers.count(id))
                call();
        }
    }
    int watcherCount() const { return int(m_watchers.size()); }

private:
    struct Watch final : ActiveWindowWatch
    {
        Watch(std::map<int, std::function<void()>> &watchers, int id) : watchers(watchers), id(id) {}
        ~Watch() override { watchers.erase(id); }
        // Refers to the inspector's own map, so a watch must be destroyed before the inspector.
        std::map<int, std::function<void()>> &watchers;
        int id;
    };
    std::map<int, std::function<void()>> m_watchers;
    int m_nextWatch = 1;
};
