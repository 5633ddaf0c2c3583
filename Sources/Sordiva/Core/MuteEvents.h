#pragma once

#include "SoundRules.h"

#include <QDateTime>
#include <QMap>
#include <QUuid>

#include <optional>
#include <vector>

class Clock;
class QuilloStats;
class SettingsStore;

// One mute: what started it, and when it began and ended (no end while it lasts).
struct MuteEvent
{
    QUuid id;
    SoundKind kind = SoundKind::Cough;
    QDateTime start;
    std::optional<QDateTime> end;

    friend bool operator==(const MuteEvent &, const MuteEvent &) = default;
};

// The mute engine's record of what it muted: the recent mutes (in memory only) and the mutes of
// each day by kind, kept in the tool's settings under "MuteCountsByDay" for about 60 days.
class MuteEvents
{
public:
    static constexpr int keptEvents = 20;

    MuteEvents(SettingsStore &defaults, const Clock &clock, QuilloStats &stats);

    // Newest first; only the newest can still be open.
    const std::vector<MuteEvent> &events() const { return m_events; }
    // A new mute of `kind`. A mute of the same group within a second of the last one's end reopens
    // that one and counts nothing, so a run of coughs is one event.
    void begin(SoundKind kind);
    // Closes the newest event if it is still open.
    void end();
    // Names the newest event as `kind` once more of the sound has been heard: its count moves to
    // that kind; nothing is counted anew.
    void rename(SoundKind kind);

    std::map<SoundKind, qint64> counts(const QDateTime &date) const;
    qint64 todayTotal() const;
    // "2 coughs, 2 knocks, 1 baby cry": today's counts, largest first; empty when none.
    QString todayBreakdown() const;

private:
    void storeCounts();

    SettingsStore &m_defaults;
    const Clock &m_clock;
    QuilloStats &m_stats;
    std::vector<MuteEvent> m_events;
    QMap<QString, QMap<QString, qint64>> m_countsByDay; // day key → kind raw value → count
};
