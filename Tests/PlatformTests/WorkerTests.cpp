/*
 * Pins down how Worker runs jobs and hands results back: a job runs on a worker thread, its result
 * goes to the receiver's thread as a queued event, and it is dropped if the receiver is gone or
 * the ticket cancelled. Tests that expect a result therefore wait with EventWait::until, while
 * waitForIdle() is used to leave a result queued but not yet served. Workers with a single thread,
 * together with Gate, fix the order in which things happen. The Inline and OnDemand modes are
 * checked without waiting.
 */
#include "Worker.h"

#include "EventWait.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr int patience = 20000; // ms, for a busy machine

// A job that holds its worker's thread until the test lets it go.
struct Gate
{
    std::promise<void> open;
    // Must be declared after open, since members are initialised in that order and this takes its
    // future from the promise.
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<bool> entered{false};
    auto job()
    {
        // The job holds a pointer to the gate, so the gate has to stay alive and in place until
        // the job has ended.
        return [this] {
            entered = true;
            opened.wait();
        };
    }
};

TEST(WorkerTest, RunsOnItsOwnThreadAndHandsBackOnTheReceiversThread)
{
    Worker worker(QStringLiteral("test worker"), 2);
    QObject receiver;
    // Plain variables are enough here: the job writes jobThread before its result is handed over,
    // and the rest is written on the test's own thread.
    Qt::HANDLE jobThread = nullptr;
    Qt::HANDLE doneThread = nullptr;
    int answer = 0;
    worker.run(
        &receiver,
        [&] {
            jobThread = QThread::currentThreadId();
            return std::make_unique<int>(42); // a result that cannot be copied
        },
        [&](std::unique_ptr<int> result) {
            doneThread = QThread::currentThreadId();
            answer = *result;
        });
    ASSERT_TRUE(EventWait::until([&] { return answer != 0; }, patience));
    EXPECT_EQ(answer, 42);
    EXPECT_NE(jobThread, QThread::currentThreadId());
    EXPECT_EQ(doneThread, QThread::currentThreadId());

    // A receiver living on another thread hears there.
    QThread other;
    other.start();
    QObject elsewhere;
    elsewhere.moveToThread(&other);
    // Written on the other thread while this one polls, hence atomic.
    std::atomic<Qt::HANDLE> heardOn = nullptr;
    std::atomic<Qt::HANDLE> otherId = nullptr;
    // Blocks until the other thread's event loop has run the call, so otherId is known before the
    // comparison.
    QMetaObject::invokeMethod(&elsewhere, [&] { otherId = QThread::currentThreadId(); }, Qt::BlockingQueuedConnection);
    worker.run(&elsewhere, [] {}, [&] { heardOn = QThread::currentThreadId(); });
    ASSERT_TRUE(EventWait::until([&] { return heardOn != nullptr; }, patience));
    EXPECT_EQ(heardOn.load(), otherId.load());
    // The thread has to be stopped before elsewhere and the thread object are destroyed at the end
    // of the scope.
    other.quit();
    other.wait();
}

TEST(WorkerTest, ResultForAReceiverThatIsGoneIsDropped)
{
    Worker worker(QStringLiteral("test worker"), 1);
    std::atomic<int> ran = 0;
    int delivered = 0;

    // Gone while the job runs.
    Gate gate;
    auto receiver = std::make_unique<QObject>();
    // The only thread is held by the gate, so the next job cannot begin before the receiver is
    // reset. It still runs afterwards, as ran shows; only its hand-back is dropped.
    worker.post(gate.job());
    worker.run(receiver.get(), [&] { return ++ran; }, [&](int) { ++delivered; });
    ASSERT_TRUE(EventWait::until([&] { return gate.entered.load(); }, patience));
    receiver.reset();
    gate.open.set_value();
    worker.waitForIdle();
    // Gone after the result was queued to it, before it was served.
    receiver = std::make_unique<QObject>();
    worker.run(receiver.get(), [&] { return ++ran; }, [&](int) { ++delivered; });
    worker.waitForIdle();
    receiver.reset();

    // Serves whatever is still queued to this thread. Without it, delivered would stay 0 even if
    // the results had not been dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(delivered, 0);
}

TEST(WorkerTest, CancelStopsAJobNotBegunAndDropsAResultOnItsWay)
{
    Worker worker(QStringLiteral("test worker"), 1);
    QObject receiver;
    Gate gate;
    std::atomic<bool> queuedRan = false;
    std::atomic<bool> sawCancel = false;
    int delivered = 0;

    worker.post(gate.job());
    // Loops until its own ticket is cancelled, which shows that a job under way can see the
    // cancelling.
    const WorkTicket running = worker.run(&receiver, [&](const WorkTicket &ticket) {
        while (!ticket.isCancelled())
            QThread::yieldCurrentThread();
        sawCancel = true;
    }, [&] { ++delivered; });
    const WorkTicket queued = worker.run(&receiver, [&] { queuedRan = true; }, [&] { ++delivered; });
    // The gate is still closed and there is one thread, so this job cannot have begun.
    queued.cancel();
    gate.open.set_value();
    ASSERT_TRUE(EventWait::until([&] { return gate.entered.load(); }, patience));
    running.cancel();
    worker.waitForIdle();
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(queuedRan);

    // Already queued to the receiver when cancelled.
    const WorkTicket finished = worker.run(&receiver, [] { return 1; }, [&](int) { ++delivered; });
    worker.waitForIdle();
    // The job has already run; cancelling now has to stop the hand-back that waits in this
    // thread's event queue.
    finished.cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);

    // A job returning its own hand-back, not cancelled, is delivered.
    worker.run(&receiver, [&]() -> std::function<void()> { return [&] { ++delivered; }; });
    // A count of exactly 1 also shows that none of the cancelled hand-backs above came through
    // late.
    ASSERT_TRUE(EventWait::until([&] { return delivered == 1; }, patience));
}

TEST(WorkerTest, InlineRunsTheJobAndItsHandBackAtOnce)
{
    Worker worker(QStringLiteral("test worker"), 1, Worker::Mode::Inline);
    QObject receiver;
    std::vector<int> order;
    worker.run(&receiver, [&] {
        order.push_back(1);
        return 2;
    }, [&](int step) { order.push_back(step); });
    // Pushed after run() has returned, so 3 in last place proves that both the job and its
    // hand-back ran inside the call.
    order.push_back(3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // The hand-back is still dropped for a receiver destroyed by the job.
    auto doomed = std::make_unique<QObject>();
    bool delivered = false;
    // The job itself destroys the receiver, so the worker has to look again between the job and
    // the hand-back.
    worker.run(doomed.get(), [&] { doomed.reset(); }, [&] { delivered = true; });
    EXPECT_FALSE(delivered);
}

TEST(WorkerTest, OnDemandWaitsForRunPending)
{
    Worker worker(QStringLiteral("test worker"), 1, Worker::Mode::OnDemand);
    QObject receiver;
    auto doomed = std::make_unique<QObject>();
    std::vector<int> order;
    worker.run(&receiver, [] { return 1; }, [&](int step) {
        order.push_back(step);
        // Given from a hand-back: runs in the same runPending().
        worker.run(&receiver, [] { return 3; }, [&](int later) { order.push_back(later); });
    });
    worker.run(doomed.get(), [] { return 9; }, [&](int step) { order.push_back(step); });
    const WorkTicket cancelled = worker.run(&receiver, [] { return 8; }, [&](int step) { order.push_back(step); });
    worker.run(&receiver, [] { return 2; }, [&](int step) { order.push_back(step); });
    // Giving jobs alone runs nothing in this mode.
    EXPECT_TRUE(order.empty());

    doomed.reset();
    cancelled.cancel();
    // All jobs taken from the queue count, even those whose results are dropped: the four given
    // above, including the doomed and the cancelled one, and the one given from the first
    // hand-back make 5. That last one goes behind the others, so its 3 follows the 2.
    EXPECT_EQ(worker.runPending(), 5);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(worker.runPending(), 0);
}

TEST(WorkerTest, ManyJobsAllComeBackAndOneThreadKeepsTheirOrder)
{
    QObject receiver;
    {
        // Four threads may finish in any order, so only the number and the sum of the results are
        // checked. The hand-backs all run on this thread, which is why sum and count need no lock.
        Worker pool(QStringLiteral("test pool"), 4);
        long long sum = 0;
        int count = 0;
        for (int i = 1; i <= 2000; ++i)
            pool.run(&receiver, [i] { return i; }, [&](int value) {
                sum += value;
                ++count;
            });
        ASSERT_TRUE(EventWait::until([&] { return count == 2000; }, patience));
        EXPECT_EQ(sum, 2000LL * 2001 / 2);
    }
    // With one thread, jobs run and hand back in the order given, so here the sequence itself is
    // compared.
    Worker serial(QStringLiteral("test serial"), 1);
    std::vector<int> order;
    for (int i = 0; i < 500; ++i)
        serial.run(&receiver, [i] { return i; }, [&](int value) { order.push_back(value); });
    ASSERT_TRUE(EventWait::until([&] { return order.size() == 500; }, patience));
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(order[size_t(i)], i);
}

TEST(WorkerTest, EndingFinishesOrDropsTheJobsNotBegun)
{
    for (const Worker::Ending ending : {Worker::Ending::FinishAll, Worker::Ending::DropQueued}) {
        // Declared outside the inner block, because the worker's destructor at the end of that
        // block may still run jobs that count here.
        std::atomic<int> ran = 0;
        {
            Worker worker(QStringLiteral("test worker"), 1, Worker::Mode::Thread, ending);
            std::atomic<bool> entered = false;
            std::atomic<bool> release = ending == Worker::Ending::FinishAll;
            // Under way when the worker goes: it ends when told to (or is let go at once).
            worker.post([&](const WorkTicket &ticket) {
                entered = true;
                while (!release && !ticket.isCancelled())
                    QThread::yieldCurrentThread();
            });
            for (int i = 0; i < 10; ++i)
                worker.post([&] { ++ran; });
            // The first job must have begun, so that the ending meets one job under way and not
            // just a queue.
            ASSERT_TRUE(EventWait::until([&] { return entered.load(); }, patience));
        }
        // FinishAll runs all ten queued jobs before the worker is gone; DropQueued runs none,
        // since the first job held the only thread.
        EXPECT_EQ(ran, ending == Worker::Ending::FinishAll ? 10 : 0);
    }
}

} // namespace
