/*
 * Checks how begin() and end() turn mutes into a newest-first list of events and into counts by
 * day, and which stored counts are accepted. The log and QuilloStats are built over one store and
 * one clock, so a test moves time between calls to decide whether a sound joins the last event or
 * starts another. Counts placed directly in the store must be there before the log is built.
 */
#include "MuteEvents.h"

#include "FakeClock.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"
#include "QuilloStats.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class MuteEventsTest : public ::testing::Test
{
protected:
    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0))};
    FakeSettingsStore store;
    std::unique_ptr<QuilloStats> stats;
    std::unique_ptr<MuteEvents> log;

    void SetUp() override { reopen(); }
    // Builds both objects again over the same store, as a new start of the program would, so that
    // counts a test has stored by hand are loaded.
    void reopen()
    {
        stats = std::make_unique<QuilloStats>(store, clock);
        log = std::make_unique<MuteEvents>(store, clock, *stats);
    }
    // A mute of `kind` that lasts `seconds`.
    void mute(SoundKind kind, double seconds = 1.5)
    {
        log->begin(kind);
        clock.advance(seconds);
        // The clock stays at the moment of the end, so what a test advances next is exactly the
        // gap before the following sound.
        log->end();
    }
};

TEST_F(MuteEventsTest, ASoundOfTheSameGroupWithinASecondReopensTheEvent)
{
    mute(SoundKind::Cough);
    // Exactly 1.0 s still joins, while the 1.1 s further down doesn't. The joined event keeps its
    // first kind, loses its end and isn't counted again.
    clock.advance(1.0);
    log->begin(SoundKind::Sneeze);
    ASSERT_EQ(log->events().size(), 1u);
    EXPECT_EQ(log->events().front().kind, SoundKind::Cough);
    EXPECT_FALSE(log->events().front().end.has_value());
    EXPECT_EQ(log->todayTotal(), 1);
    EXPECT_EQ(stats->total(), 1);

    clock.advance(1.5);
    log->end();
    // Measured from the second end, not the first: reopening moved the end of the event.
    clock.advance(1.1);
    log->begin(SoundKind::Sneeze);
    EXPECT_EQ(log->events().size(), 2u);
    EXPECT_EQ(log->todayTotal(), 2);
    EXPECT_EQ(stats->total(), 2);
}

TEST_F(MuteEventsTest, AnotherGroupStartsANewEvent)
{
    mute(SoundKind::Cough);
    // Well within the second that would join a sound of the same group, so only the group makes
    // this a new event.
    clock.advance(0.5);
    log->begin(SoundKind::Bark);
    EXPECT_EQ(log->events().size(), 2u);
    EXPECT_EQ(log->events().front().kind, SoundKind::Bark);
}

TEST_F(MuteEventsTest, KeepsTheTwentyNewestAndAMergeLeavesTheListAlone)
{
    for (int i = 0; i < 20; ++i) {
        mute(SoundKind::Knock);
        // Longer than the joining gap; otherwise the twenty knocks would merge into one event.
        clock.advance(5);
    }
    const QUuid oldest = log->events().back().id;
    // With the newest at 0 and twenty events, 19 is the oldest and 18 the one that becomes last
    // once a new event pushes it out.
    const QUuid secondOldest = log->events()[18].id;
    mute(SoundKind::Cough);
    ASSERT_EQ(log->events().size(), 20u);
    EXPECT_EQ(log->events().back().id, secondOldest);
    EXPECT_NE(log->events().back().id, oldest);
    const std::vector<MuteEvent> before = log->events();
    clock.advance(0.5);
    log->begin(SoundKind::Cough);
    ASSERT_EQ(log->events().size(), 20u);
    // Index 0 is left out because reopening clears its end; an unchanged index 1 shows that
    // nothing was inserted or shifted.
    EXPECT_EQ(log->events()[1], before[1]);
}

TEST_F(MuteEventsTest, PrunesToSixtyDaysOnceASixtyFirstDayArrives)
{
    QJsonObject days;
    const QDateTime now = clock.now();
    for (int back = 1; back <= 60; ++back)
        days.insert(QuilloStats::dayKey(now.addDays(-back)), QJsonObject{{u"cough"_s, 1}});
    store.setValue(u"MuteCountsByDay"_s, days);
    reopen();
    // Adds today's key to the sixty earlier days, which makes the 61 expected below: today and
    // days 1 to 60 back.
    mute(SoundKind::Knock);
    const QJsonObject stored = store.value(u"MuteCountsByDay"_s).toObject();
    EXPECT_TRUE(stored.contains(QuilloStats::dayKey(now)));
    EXPECT_TRUE(stored.contains(QuilloStats::dayKey(now.addDays(-60)))); // exactly 60 days back survives
    EXPECT_FALSE(stored.contains(QuilloStats::dayKey(now.addDays(-61))));
    EXPECT_EQ(stored.size(), 61);
}

TEST_F(MuteEventsTest, TodayInWordsLargestFirstThenByName)
{
    for (SoundKind kind : {SoundKind::Knock, SoundKind::Cough, SoundKind::Baby, SoundKind::Knock, SoundKind::Cough}) {
        mute(kind);
        clock.advance(5);
    }
    EXPECT_EQ(log->todayTotal(), 5);
    // Coughs and knocks tie at 2, so the name decides; the single cry comes last and takes the
    // singular.
    EXPECT_EQ(log->todayBreakdown(), u"2 coughs, 2 knocks, 1 baby cry"_s);
    const auto today = log->counts(clock.now());
    EXPECT_EQ(today.at(SoundKind::Cough), 2);
    EXPECT_EQ(store.value(u"MuteCountsByDay"_s).toObject().value(QuilloStats::dayKey(clock.now())).toObject(),
              (QJsonObject{{u"cough"_s, 2}, {u"knock"_s, 2}, {u"baby"_s, 1}}));
}

struct StoredCase
{
    const char *name;
    QJsonValue stored;
    qint64 today;
};
// Uses its own store instead of the fixture's, since the value must be stored before the stats and
// the log are constructed.
class StoredCounts : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredCounts, ReadsOnlyWellFormedCounts)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0))};
    FakeSettingsStore store;
    store.setValue(u"MuteCountsByDay"_s, GetParam().stored);
    QuilloStats stats(store, clock);
    MuteEvents log(store, clock, stats);
    EXPECT_EQ(log.todayTotal(), GetParam().today);
    EXPECT_TRUE(log.todayBreakdown().isEmpty() == (GetParam().today == 0));
}

// Bad data counts as nothing and doesn't spoil its neighbours: a whistle of 4 beside a cough of 1
// gives 1, not 5. The string "2" isn't converted, and yesterday's 3 stays out of today's total.
INSTANTIATE_TEST_SUITE_P(Cases, StoredCounts, ::testing::Values(
    StoredCase{"unknown_kind_is_ignored", QJsonObject{{u"2026-03-07"_s, QJsonObject{{u"cough"_s, 1}, {u"whistle"_s, 4}}}}, 1},
    StoredCase{"not_a_dictionary", QJsonValue(u"cough"_s), 0},
    StoredCase{"a_day_that_is_not_a_dictionary", QJsonObject{{u"2026-03-07"_s, 3}}, 0},
    StoredCase{"a_count_that_is_not_a_number", QJsonObject{{u"2026-03-07"_s, QJsonObject{{u"cough"_s, u"2"_s}}}}, 0},
    StoredCase{"another_day", QJsonObject{{u"2026-03-06"_s, QJsonObject{{u"cough"_s, 3}}}}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MuteEventsTest, EndingWithNothingOpenChangesNothing)
{
    log->end();
    EXPECT_TRUE(log->events().empty());
    mute(SoundKind::Cough);
    const MuteEvent closed = log->events().front();
    // A later end() must not move the end already set; the comparison with the saved copy would
    // show it.
    clock.advance(3);
    log->end();
    EXPECT_EQ(log->events().front(), closed);
}

}
