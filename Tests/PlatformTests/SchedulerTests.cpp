/*
 * Checks the promises both schedulers make to their callers: a call runs once its delay is over,
 * and cancelling it or letting go of its handle stops it. The fake one runs calls inside advance
 * and moves its clock along; the timer one needs a running event loop.
 */
#include "FakeScheduler.h"
#include "TimerScheduler.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(FakeSchedulerTest, RunsCallsInDueOrderAsTimeAdvances)
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QStringList ran;
    const QDateTime start = clock.now();
    // Scheduled first but due second, so the order seen comes from the due times.
    auto late = scheduler.after(0.4, [&] { ran << QStringLiteral("late"); });
    auto early = scheduler.after(0.2, [&] {
        ran << QStringLiteral("early");
        // Inside the call the clock shows its own due time, 200 ms, and not the 300 ms that
        // advance is heading for.
        EXPECT_EQ(start.msecsTo(clock.now()), 200);
    });
    scheduler.advance(0.3);
    EXPECT_EQ(ran, QStringList{QStringLiteral("early")});
    EXPECT_FALSE(early.isActive());
    EXPECT_TRUE(late.isActive());
    // 0.3 and 0.1 reach 0.4 exactly; a call due at the very end still runs.
    scheduler.advance(0.1);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
    EXPECT_EQ(start.msecsTo(clock.now()), 400);
}

TEST(FakeSchedulerTest, CancelledOrDroppedCallsNeverRun)
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int ran = 0;
    auto cancelled = scheduler.after(0.1, [&] { ++ran; });
    cancelled.cancel();
    {
        auto dropped = scheduler.after(0.1, [&] { ++ran; });
    }
    ScheduledCall replaced = scheduler.after(0.1, [&] { ++ran; });
    // Assigning lets go of the old handle and so cancels its call. Adding 10 shows which one ran.
    replaced = scheduler.after(0.2, [&] { ran += 10; });
    scheduler.advance(1.0);
    EXPECT_EQ(ran, 10);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(FakeSchedulerTest, ACallMayScheduleTheNextOne)
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int polls = 0;
    ScheduledCall next;
    std::function<void()> poll = [&] {
        ++polls;
        next = scheduler.after(0.2, poll);
    };
    next = scheduler.after(0.2, poll);
    scheduler.advance(1.0);
    // One advance runs calls made along the way, at 0.2, 0.4, 0.6, 0.8 and 1.0; the next is due at
    // 1.2.
    EXPECT_EQ(polls, 5);
}

TEST(TimerSchedulerTest, RunsOnTheEventLoopUnlessCancelled)
{
    TimerScheduler scheduler;
    QEventLoop loop;
    bool cancelledRan = false;
    bool ran = false;
    auto cancelled = scheduler.after(0.0, [&] { cancelledRan = true; });
    cancelled.cancel();
    auto call = scheduler.after(0.01, [&] {
        ran = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a safety net, not a timing check
    loop.exec();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(call.isActive());
}

} // namespace
