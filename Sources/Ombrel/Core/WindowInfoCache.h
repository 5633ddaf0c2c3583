#pragma once

#include "WindowInspector.h"

#include <QDateTime>
#include <QHash>

class Clock;

// What a paste into a browser needs to know of its window, read fast enough to run while the key
// waits: the title every time, the page's address only when the title names no AI service, and
// a reading of the same window (same process, same title) kept for one second.
class WindowInfoCache
{
public:
    WindowInfoCache(WindowInspector &inspector, const Clock &clock);

    WindowInspector::Info info(qint32 pid);

    static constexpr double lifetime = 1.0;   // seconds a reading is reused
    static constexpr int urlBudgetMs = 80;    // for the whole address lookup

private:
    struct Entry
    {
        WindowInspector::Info info;
        QDateTime at;
    };

    WindowInspector &m_inspector;
    const Clock &m_clock;
    QHash<QString, Entry> m_cache; // "<pid>|<title>"
};
