#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>

class Clock;
class SettingsStore;

// How many times a tool did its job: in all, and per local calendar day. Kept in the tool's own
// settings store ("StatsTotal", "StatsByDay"), written through on every record.
class QuilloStats : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 total READ total NOTIFY changed FINAL)
    Q_PROPERTY(qint64 thisWeek READ thisWeek NOTIFY changed FINAL)

public:
    // Days kept in "StatsByDay" after the cut-off day; older days are pruned once the map grows past it.
    static constexpr int keptDays = 400;

    QuilloStats(SettingsStore &defaults, const Clock &clock, QObject *parent = nullptr);

    qint64 total() const { return m_total; }
    // Adds n to today's count and to the total; n below 1 is ignored.
    void record(qint64 n);
    // Takes back n of the work recorded on the local day of `when` (an undo of it): from that
    // day's count and the total, neither going below zero; n below 1 is ignored.
    void takeBack(qint64 n, const QDateTime &when);
    // Today and the n − 1 days before it, each found by stepping back whole 86,400-second days
    // from now (so a daylight-saving change can count a day twice or skip one). n ≤ 0 gives 0.
    qint64 count(int lastDays) const;
    qint64 thisWeek() const { return count(7); }

    // "yyyy-MM-dd" of the local Gregorian day of the instant.
    static QString dayKey(const QDateTime &date);

    const QMap<QString, qint64> &byDay() const { return m_byDay; }

Q_SIGNALS:
    void changed();

private:
    void save();

    SettingsStore &m_defaults;
    const Clock &m_clock;
    qint64 m_total = 0;
    QMap<QString, qint64> m_byDay;
};
