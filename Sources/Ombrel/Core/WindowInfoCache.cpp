/*
 * Answers repeated questions about one window from a short-lived cache; the title is read at each
 * call because it is half of the cache key, so a changed title forces a new reading.
 */
#include "WindowInfoCache.h"

#include "Clock.h"
#include "Targets.h"

WindowInfoCache::WindowInfoCache(WindowInspector &inspector, const Clock &clock)
    : m_inspector(inspector), m_clock(clock)
{
}

WindowInspector::Info WindowInfoCache::info(qint32 pid)
{
    const std::optional<QString> title = m_inspector.windowTitle(pid);
    const QString key = QString::number(pid) + QLatin1Char('|') + title.value_or(QString());
    const QDateTime now = m_clock.now();
    const qint64 lifetimeMs = qint64(lifetime * 1000.0);

    if (const auto cached = m_cache.constFind(key);
        cached != m_cache.constEnd() && cached->at.msecsTo(now) < lifetimeMs)
        return cached->info;

    WindowInspector::Info info{title, std::nullopt};
    // A title that names the service already says enough.
    if (!Targets::titleMatch(title))
        info.url = m_inspector.pageUrl(pid, QDeadlineTimer(urlBudgetMs));

    // Each miss sweeps out expired entries, so past titles do not pile up.
    m_cache.removeIf([&](const auto &entry) { return entry.value().at.msecsTo(now) >= lifetimeMs; });
    m_cache.insert(key, Entry{info, now});
    return info;
}
