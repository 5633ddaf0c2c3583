/*
 * Keeps a running total and a map of counts per local day, both loaded from the settings store at
 * construction. record() and takeBack() change the two together, save them and then emit
 * changed(), so listeners read values that were already handed to the store. count() adds up days
 * from the map alone, so it reaches no further back than the pruned history, while the total keeps
 * everything.
 */
#include "QuilloStats.h"

#include "Clock.h"
#include "SettingsStore.h"

#include <QJsonObject>

namespace {
const QString totalKey = QStringLiteral("StatsTotal");
const QString byDayKey = QStringLiteral("StatsByDay");
constexpr qint64 secondsPerDay = 86400;

// An overflowing sum of counts stays at the largest qint64 instead of wrapping to a negative
// number.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return std::numeric_limits<qint64>::max();
    return out;
}
}

QuilloStats::QuilloStats(SettingsStore &defaults, const Clock &clock, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_clock(clock)
{
    m_total = m_defaults.integer(totalKey, 0);
    // One damaged entry costs only that day, not the whole history.
    const QJsonObject stored = m_defaults.value(byDayKey).toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (const auto n = SettingsStore::asInteger(it.value()))
            m_byDay.insert(it.key(), *n);
    }
}

// An invalid date gives "0000-00-00", which sorts before the real days.
QString QuilloStats::dayKey(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return QString::asprintf("%04d-%02d-%02d", day.isValid() ? day.year() : 0, day.isValid() ? day.month() : 0,
                             day.isValid() ? day.day() : 0);
}

void QuilloStats::record(qint64 n)
{
    if (n < 1)
        return;
    const QString key = dayKey(m_clock.now());
    m_byDay[key] = saturatingAdd(m_byDay.value(key, 0), n);
    m_total = saturatingAdd(m_total, n);

    if (m_byDay.size() > keptDays) {
        // The cut-off day itself stays, since lowerBound points at it: with a record on each day,
        // today and the 400 days before make 401 keys and nothing goes; the next day makes 402 and
        // the oldest is erased.
        const QString cutOff = dayKey(m_clock.now().addSecs(-qint64(keptDays) * secondsPerDay));
        // Keys are zero-padded dates, so text order is date order.
        m_byDay.erase(m_byDay.begin(), m_byDay.lowerBound(cutOff));
    }
    save();
    Q_EMIT changed();
}

void QuilloStats::takeBack(qint64 n, const QDateTime &when)
{
    const auto day = m_byDay.find(dayKey(when));
    if (n < 1 || day == m_byDay.end())
        return;
    // The total drops by what the day really gave up: taking back 5 from a day with 3 leaves that
    // day at 0 and lowers the total by 3.
    const qint64 taken = std::min(n, day.value());
    day.value() -= taken;
    m_total = std::max<qint64>(0, m_total - taken);
    save();
    Q_EMIT changed();
}

qint64 QuilloStats::count(int lastDays) const
{
    qint64 sum = 0;
    for (int i = 0; i < lastDays; ++i)
        sum = saturatingAdd(sum, m_byDay.value(dayKey(m_clock.now().addSecs(-qint64(i) * secondsPerDay)), 0));
    return sum;
}

void QuilloStats::save()
{
    QJsonObject byDay;
    for (auto it = m_byDay.cbegin(); it != m_byDay.cend(); ++it)
        byDay.insert(it.key(), it.value());
    m_defaults.setValue(byDayKey, byDay);
    m_defaults.setValue(totalKey, m_total);
}
