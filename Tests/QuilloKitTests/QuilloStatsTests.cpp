/*
 * Checks the per-day counters and running total that QuilloStats keeps in a settings store, with a
 * fake clock deciding which day is today. Stored values are set before a QuilloStats is built,
 * because it loads them on construction; record() and takeBack() then change the counts, and a
 * second object on the same store shows what was saved. The total is kept apart from the day map,
 * so the two can differ after pruning or when stored days are bad. Many cases give each day its
 * own power of ten, so that a sum shows which days were counted.
 */
#include "FakeClock.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"
#include "QuilloStats.h"

#include <QJsonObject>

#include <gtest/gtest.h>

// These tests run with TZ set to Central European time, with its daylight-saving changes.
namespace {

QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    // A QDateTime made from just a date and a time is in local time, which is what the day keys
    // are based on.
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

class QuilloStatsTest : public ::testing::Test
{
protected:
    FakeSettingsStore store;
    // Noon, the default of local(), keeps a daylight-saving shift of one hour from moving a
    // 24-hour step onto another date.
    FakeClock clock{local(2025, 3, 5)};
};

TEST_F(QuilloStatsTest, DayKeyIsTheZeroPaddedLocalDate)
{
    EXPECT_EQ(QuilloStats::dayKey(local(2025, 3, 5, 0, 10)), QStringLiteral("2025-03-05"));
    EXPECT_EQ(QuilloStats::dayKey(local(2025, 12, 31, 23, 59)), QStringLiteral("2025-12-31"));
    // 23:30 UTC on 4 March is already 5 March here.
    EXPECT_EQ(QuilloStats::dayKey(QDateTime(QDate(2025, 3, 4), QTime(23, 30), Qt::UTC)), QStringLiteral("2025-03-05"));
}

TEST_F(QuilloStatsTest, RecordIgnoresCountsBelowOneAndWritesNothing)
{
    QuilloStats stats(store, clock);
    stats.record(0);
    stats.record(-3);
    EXPECT_EQ(stats.total(), 0);
    EXPECT_EQ(store.writes(), 0);
}

TEST_F(QuilloStatsTest, RecordAddsToTodayAndTotalAndWritesBothEachTime)
{
    QuilloStats stats(store, clock);
    int notices = 0;
    QObject::connect(&stats, &QuilloStats::changed, [&] { ++notices; });
    stats.record(2);
    // One write for the day map and one for the total, so two calls make four.
    EXPECT_EQ(store.writes(), 2);
    stats.record(2);
    EXPECT_EQ(store.writes(), 4);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(stats.count(1), 4);
    EXPECT_EQ(stats.total(), 4);
    EXPECT_EQ(store.value(QStringLiteral("StatsTotal")).toInteger(), 4);
    EXPECT_EQ(store.value(QStringLiteral("StatsByDay")).toObject(), (QJsonObject{{QStringLiteral("2025-03-05"), 4}}));

    // A second object on the same store has nothing but the saved values to go by.
    QuilloStats reloaded(store, clock);
    EXPECT_EQ(reloaded.total(), 4);
    EXPECT_EQ(reloaded.count(1), 4);
}

TEST_F(QuilloStatsTest, TakingBackLowersOnlyTheDayOfTheWorkAndNeverBelowZero)
{
    QuilloStats stats(store, clock);
    stats.record(2);
    clock.advance(86400);
    stats.record(5);
    int notices = 0;
    QObject::connect(&stats, &QuilloStats::changed, [&] { ++notices; });

    // Today goes from 5 to 2 and the total from 7 to 4.
    stats.takeBack(3, clock.now()); // today's undo
    EXPECT_EQ(stats.count(1), 2);
    // Yesterday holds 2, so 2 of the 9 are taken: the day ends at 0 and the total goes from 4 to
    // 2, not below zero.
    stats.takeBack(9, local(2025, 3, 5)); // yesterday's work, more than there was
    EXPECT_EQ(stats.count(1), 2);
    EXPECT_EQ(stats.count(2), 2);
    EXPECT_EQ(stats.total(), 2);
    EXPECT_EQ(notices, 2);
    // Neither this call nor the next one lowers anything, so no change is announced.
    stats.takeBack(0, clock.now());
    stats.takeBack(1, local(2024, 1, 1)); // a day with nothing on it
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(QuilloStats(store, clock).count(1), 2);
}

TEST_F(QuilloStatsTest, ABadStoredDayDropsOnlyThatDay)
{
    store.setValue(QStringLiteral("StatsTotal"), 50);
    // The text "7" and the fraction 1.5 are not whole numbers and are dropped, even though the
    // text could be converted.
    store.setValue(QStringLiteral("StatsByDay"), QJsonObject{{QStringLiteral("2025-03-05"), 3},
                                                             {QStringLiteral("2025-03-04"), QStringLiteral("7")},
                                                             {QStringLiteral("2025-03-03"), 1.5},
                                                             {QStringLiteral("2025-03-02"), 2}});
    QuilloStats stats(store, clock);
    // The total is taken as stored and not worked out again from the days that remain, which add
    // up to 5.
    EXPECT_EQ(stats.total(), 50);
    EXPECT_EQ(stats.byDay().size(), 2);
    EXPECT_EQ(stats.count(4), 5);
}

TEST_F(QuilloStatsTest, AStoredMapOfAnotherTypeStartsEmpty)
{
    store.setValue(QStringLiteral("StatsTotal"), 9);
    store.setValue(QStringLiteral("StatsByDay"), QStringLiteral("nonsense"));
    QuilloStats stats(store, clock);
    EXPECT_EQ(stats.total(), 9);
    EXPECT_TRUE(stats.byDay().isEmpty());
}

TEST_F(QuilloStatsTest, WindowsSumTodayAndTheDaysBefore)
{
    store.setValue(QStringLiteral("StatsByDay"),
                   QJsonObject{{QStringLiteral("2025-03-05"), 1}, {QStringLiteral("2025-03-04"), 10},
                               {QStringLiteral("2025-02-27"), 100}, {QStringLiteral("2025-02-26"), 1000},
                               {QStringLiteral("2025-03-06"), 10000}});
    QuilloStats stats(store, clock);
    // A window of no days or fewer is empty, not an error.
    EXPECT_EQ(stats.count(0), 0);
    EXPECT_EQ(stats.count(-2), 0);
    EXPECT_EQ(stats.count(1), 1);
    EXPECT_EQ(stats.count(2), 11);
    // Seven days including today run from 27 February to 5 March: 1 + 10 + 100. The entry for 26
    // February first counts in a window of eight, and tomorrow's 10000 is in no window.
    EXPECT_EQ(stats.thisWeek(), 111);
    EXPECT_EQ(stats.thisWeek(), stats.count(7));
    EXPECT_EQ(stats.count(8), 1111);
}

// Fills "StatsByDay" with one entry per day for `days` days ending the day before `today`.
QJsonObject daysBefore(const QDate &today, int days)
{
    QJsonObject map;
    for (int i = 1; i <= days; ++i)
        map.insert(today.addDays(-i).toString(Qt::ISODate), 1);
    return map;
}

TEST_F(QuilloStatsTest, PruningKeepsTheCutOffDayAndDropsOlderOnes)
{
    const QDate today = clock.now().date();
    // 401 older days plus today make 402 keys: the oldest one (401 days back) goes.
    store.setValue(QStringLiteral("StatsByDay"), daysBefore(today, 401));
    store.setValue(QStringLiteral("StatsTotal"), 401);
    QuilloStats stats(store, clock);
    // Recording adds today's key, and the pruning happens as part of this call.
    stats.record(1);
    EXPECT_EQ(stats.byDay().size(), 401);
    EXPECT_TRUE(stats.byDay().contains(today.addDays(-400).toString(Qt::ISODate)));
    EXPECT_FALSE(stats.byDay().contains(today.addDays(-401).toString(Qt::ISODate)));
    EXPECT_EQ(stats.total(), 402); // pruning never lowers the total
}

TEST_F(QuilloStatsTest, FourHundredDaysAndTodayArePrunedOfNothing)
{
    const QDate today = clock.now().date();
    store.setValue(QStringLiteral("StatsByDay"), daysBefore(today, 400));
    QuilloStats stats(store, clock);
    // This makes 401 keys, but the oldest is exactly 400 days back, and the cut-off day itself is
    // kept.
    stats.record(1);
    EXPECT_EQ(stats.byDay().size(), 401);
}

TEST_F(QuilloStatsTest, WithFourHundredKeysOrFewerNothingIsPrunedHoweverOld)
{
    QJsonObject ancient;
    // 399 old keys and today's make 400, which is not enough to start pruning, so even days from
    // 2001 stay.
    for (int i = 0; i < 399; ++i)
        ancient.insert(QDate(2001, 1, 1).addDays(i).toString(Qt::ISODate), 1);
    store.setValue(QStringLiteral("StatsByDay"), ancient);
    QuilloStats stats(store, clock);
    stats.record(1);
    EXPECT_EQ(stats.byDay().size(), 400);
}

TEST_F(QuilloStatsTest, DaylightSavingChangesCountADayTwiceOrSkipIt)
{
    store.setValue(QStringLiteral("StatsByDay"),
                   QJsonObject{{QStringLiteral("2025-10-26"), 1}, {QStringLiteral("2025-10-25"), 10},
                               {QStringLiteral("2025-03-30"), 100}, {QStringLiteral("2025-03-31"), 1000},
                               {QStringLiteral("2025-03-29"), 10000}});
    // 26 October 2025 has 25 hours: a day back from 23:30 is 00:30 the same day.
    clock.set(local(2025, 10, 26, 23, 30));
    QuilloStats stats(store, clock);
    // Both steps land on 26 October, so its 1 is counted twice. Stepping by calendar date would
    // give 1 + 10 = 11 instead.
    EXPECT_EQ(stats.count(2), 2);
    // The third step, 48 hours back, reaches 25 October: 1 + 1 + 10.
    EXPECT_EQ(stats.count(3), 12);
    // 30 March 2025 has 23 hours: a day back from 00:30 on the 31st is 23:30 on the 29th.
    clock.set(local(2025, 3, 31, 0, 30));
    // 1000 + 10000, with the 100 of 30 March skipped. The same object answers for the new date, so
    // the clock is read at the time of the call and not kept from construction.
    EXPECT_EQ(stats.count(2), 11000);
}

TEST_F(QuilloStatsTest, CountsSaturateInsteadOfWrapping)
{
    // Adding 5 would pass the largest qint64 by 4, and signed overflow is undefined in C++, so the
    // sum has to be limited before it is made.
    store.setValue(QStringLiteral("StatsTotal"), std::numeric_limits<qint64>::max() - 1);
    QuilloStats stats(store, clock);
    stats.record(5);
    EXPECT_EQ(stats.total(), std::numeric_limits<qint64>::max());
}

} // namespace
