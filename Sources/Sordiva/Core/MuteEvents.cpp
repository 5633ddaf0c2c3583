/*
 * Keeps a short list of recent mutes and a table of mute counts by day and kind. begin() opens a
 * mute, rename() may correct its kind and end() closes it; the table is written to the settings
 * whenever a count changes. begin() does not close an open event, so end() has to come before the
 * next begin().
 */
#include "MuteEvents.h"

#include "Clock.h"
#include "QuilloStats.h"
#include "SettingsStore.h"

#include <QJsonObject>

#include <algorithm>

namespace {
const QString countsKey = QStringLiteral("MuteCountsByDay");
constexpr qint64 keptDaysSeconds = 60 * 86400;
constexpr int keptDays = 60;
constexpr qint64 mergeWithinMsecs = 1000;

// The stored counts when every day holds only whole numbers by name; anything else is ignored.
QMap<QString, QMap<QString, qint64>> loadCounts(const QJsonValue &stored)
{
    if (!stored.isObject())
        return {};
    QMap<QString, QMap<QString, qint64>> counts;
    const QJsonObject days = stored.toObject();
    for (auto day = days.begin(); day != days.end(); ++day) {
        // One malformed day or count discards the whole table, not just that entry, so counting
        // starts again from empty.
        if (!day.value().isObject())
            return {};
        const QJsonObject kinds = day.value().toObject();
        QMap<QString, qint64> &dayCounts = counts[day.key()];
        for (auto kind = kinds.begin(); kind != kinds.end(); ++kind) {
            const auto n = SettingsStore::asInteger(kind.value());
            if (!n)
                return {};
            dayCounts.insert(kind.key(), *n);
        }
    }
    return counts;
}
}

MuteEvents::MuteEvents(SettingsStore &defaults, const Clock &clock, QuilloStats &stats)
    : m_defaults(defaults), m_clock(clock), m_stats(stats), m_countsByDay(loadCounts(defaults.value(countsKey)))
{
}

void MuteEvents::begin(SoundKind kind)
{
    const QDateTime now = m_clock.now();
    if (!m_events.empty()) {
        MuteEvent &newest = m_events.front();
        // The gap runs from the last end to now: an end 800 ms ago reopens the event, one 1200 ms
        // ago leads to a new one. The reopened event keeps its id, start and kind, even when the
        // new sound is another kind of the same group.
        if (newest.end && newest.end->msecsTo(now) <= mergeWithinMsecs
            && Sound::group(newest.kind) == Sound::group(kind)) {
            newest.end.reset();
            return;
        }
    }
    m_events.insert(m_events.begin(), MuteEvent{QUuid::createUuid(), kind, now, std::nullopt});
    if (m_events.size() > size_t(keptEvents))
        m_events.resize(keptEvents);

    ++m_countsByDay[QuilloStats::dayKey(now)][Sound::rawValue(kind)];
    // Days without a mute get no entry here, so this runs at 61 stored days, not 61 calendar days.
    // The cut is then by date: the day 60 days back stays, earlier ones go.
    if (m_countsByDay.size() > keptDays) {
        const QString cutOff = QuilloStats::dayKey(now.addSecs(-keptDaysSeconds));
        // Day keys are zero-padded dates, so text order is date order.
        m_countsByDay.erase(m_countsByDay.begin(), m_countsByDay.lowerBound(cutOff));
    }
    storeCounts();
    m_stats.record(1);
}

void MuteEvents::rename(SoundKind kind)
{
    if (m_events.empty() || m_events.front().kind == kind)
        return;
    MuteEvent &newest = m_events.front();
    // The count sits under the day the mute began, so a mute renamed after midnight is still found
    // under the day before.
    const auto day = m_countsByDay.find(QuilloStats::dayKey(newest.start));
    if (day != m_countsByDay.end()) {
        const auto counted = day->find(Sound::rawValue(newest.kind));
        if (counted != day->end() && *counted > 0) {
            // A kind that drops to zero is removed, or todayBreakdown() would list it with a count
            // of 0.
            if (--*counted == 0)
                day->erase(counted);
            ++(*day)[Sound::rawValue(kind)];
            storeCounts();
        }
    }
    newest.kind = kind;
}

void MuteEvents::storeCounts()
{
    QJsonObject days;
    for (auto day = m_countsByDay.cbegin(); day != m_countsByDay.cend(); ++day) {
        QJsonObject kinds;
        for (auto it = day->cbegin(); it != day->cend(); ++it)
            kinds.insert(it.key(), it.value());
        days.insert(day.key(), kinds);
    }
    m_defaults.setValue(countsKey, days);
}

void MuteEvents::end()
{
    if (!m_events.empty() && !m_events.front().end)
        m_events.front().end = m_clock.now();
}

std::map<SoundKind, qint64> MuteEvents::counts(const QDateTime &date) const
{
    std::map<SoundKind, qint64> counts;
    const QMap<QString, qint64> day = m_countsByDay.value(QuilloStats::dayKey(date));
    // A stored name that is no known kind is left out of the answer but stays in the table, and
    // storeCounts() writes it back.
    for (auto it = day.cbegin(); it != day.cend(); ++it)
        if (const auto kind = Sound::kindFromRaw(it.key()))
            counts[*kind] = it.value();
    return counts;
}

qint64 MuteEvents::todayTotal() const
{
    qint64 total = 0;
    for (const auto &[kind, count] : counts(m_clock.now()))
        total += count;
    return total;
}

QString MuteEvents::todayBreakdown() const
{
    const auto today = counts(m_clock.now());
    std::vector<std::pair<SoundKind, qint64>> entries(today.begin(), today.end());
    // std::sort does not keep the order of equal counts, so the raw name settles ties.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : Sound::rawValue(a.first) < Sound::rawValue(b.first);
    });
    QStringList parts;
    for (const auto &[kind, count] : entries)
        parts.append(QString::number(count) + QLatin1Char(' ') + Sound::countNoun(kind, count));
    return parts.join(QStringLiteral(", "));
}
