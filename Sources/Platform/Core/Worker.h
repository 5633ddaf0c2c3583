#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

class QThreadPool;

// A job's claim on its result. cancel() keeps a job that has not begun from running and drops its
// result even when it is already on its way: once cancel() returns on the receiver's thread, the
// hand-back never runs. A job may also ask isCancelled() to stop early. A default ticket belongs to
// no job.
class WorkTicket
{
public:
    WorkTicket() = default;
    void cancel() const
    {
        if (m_cancelled)
            m_cancelled->store(true);
    }
    // Also true once the worker is being destroyed without finishing its jobs.
    bool isCancelled() const { return (m_cancelled && m_cancelled->load()) || (m_closing && m_closing->load()); }

private:
    friend class Worker;
    explicit WorkTicket(std::shared_ptr<const std::atomic<bool>> closing)
        : m_cancelled(std::make_shared<std::atomic<bool>>(false)), m_closing(std::move(closing))
    {
    }
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::shared_ptr<const std::atomic<bool>> m_closing;
};

// Where work that must not hold up the GUI thread runs: a named pool of at most `threads` threads
// of its own. A job runs there; what it returns is handed to a receiver on the receiver's thread
// through its event queue, and dropped when the receiver is gone by then. With one thread, jobs
// run one after another in the order given and their results come back in that order.
//
// Tests choose Inline (the job and its hand-back run at once, inside run()) or OnDemand (they wait
// until runPending()), so no test waits for a thread.
class Worker
{
public:
    enum class Mode { Thread, Inline, OnDemand };
    // What the destructor does with jobs that have not begun: run them all first (work that must
    // not be cut short by quitting), or drop them, telling a job under way through its ticket. A
    // job under way is always waited for.
    enum class Ending { FinishAll, DropQueued };

    Worker(const QString &name, int threads, Mode mode = Mode::Thread, Ending ending = Ending::DropQueued);
    ~Worker();
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    const QString &name() const { return m_name; }
    Mode mode() const { return m_mode; }

    // Runs `job` on the worker and `done(result)` on `receiver`'s thread (`done()` for a job that
    // returns nothing). The job may take the ticket (`const WorkTicket &`) to see a cancel.
    template <typename Job, typename Done>
    WorkTicket run(QObject *receiver, Job job, Done done);
    // Runs `job` on the worker; the call it returns (if any) runs on `receiver`'s thread.
    template <typename Job>
        requires std::is_convertible_v<std::invoke_result_t<Job>, std::function<void()>>
    WorkTicket run(QObject *receiver, Job job);
    // Runs `job` on the worker with nothing to hand back.
    template <typename Job>
    WorkTicket post(Job job);

    // OnDemand: runs the jobs waiting, and those they or their hand-backs give meanwhile, with
    // their hand-backs, here and now. The number of jobs run.
    int runPending();
    // Thread: waits until every job given so far has run (not its hand-back). For shutdown and tests.
    void waitForIdle();

private:
    // One job's way back: the receiver while it lives, cleared when it is destroyed.
    struct Delivery
    {
        std::mutex mutex;
        QObject *receiver = nullptr;
        QMetaObject::Connection watch;
    };

    static std::shared_ptr<Delivery> deliveryTo(QObject *receiver);
    // Runs `call` on the receiver's thread, unless the receiver is gone or the job was cancelled;
    // an empty call only lets go of the receiver.
    void handBack(const std::shared_ptr<Delivery> &delivery, const WorkTicket &ticket, std::function<void()> call);
    void start(std::function<void()> task);

    template <typename Job>
    static auto invoke(Job &job, const WorkTicket &ticket)
    {
        if constexpr (std::is_invocable_v<Job &, const WorkTicket &>)
            return job(ticket);
        else
            return job();
    }

    const QString m_name;
    const Mode m_mode;
    const Ending m_ending;
    const std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    QThreadPool *m_pool = nullptr; // Thread mode only
    std::deque<std::function<void()>> m_pending; // OnDemand mode only
};

template <typename Job, typename Done>
WorkTicket Worker::run(QObject *receiver, Job job, Done done)
{
    WorkTicket ticket(m_closing);
    std::shared_ptr<Delivery> delivery = deliveryTo(receiver);
    start([this, ticket, delivery, job = std::move(job), done = std::move(done)]() mutable {
        if (ticket.isCancelled())
            return handBack(delivery, ticket, {});
        using Result = decltype(invoke(job, ticket));
        if constexpr (std::is_void_v<Result>) {
            invoke(job, ticket);
            handBack(delivery, ticket, [done = std::move(done)]() mutable { done(); });
        } else {
            // Shared, so that a result that cannot be copied still fits in a std::function.
            auto result = std::make_shared<Result>(invoke(job, ticket));
            handBack(delivery, ticket, [done = std::move(done), result]() mutable { done(std::move(*result)); });
        }
    });
    return ticket;
}

template <typename Job>
    requires std::is_convertible_v<std::invoke_result_t<Job>, std::function<void()>>
WorkTicket Worker::run(QObject *receiver, Job job)
{
    WorkTicket ticket(m_closing);
    std::shared_ptr<Delivery> delivery = deliveryTo(receiver);
    start([this, ticket, delivery, job = std::move(job)]() mutable {
        if (ticket.isCancelled())
            return handBack(delivery, ticket, {});
        std::function<void()> call = job();
        handBack(delivery, ticket, std::move(call));
    });
    return ticket;
}

template <typename Job>
WorkTicket Worker::post(Job job)
{
    WorkTicket ticket(m_closing);
    start([ticket, job = std::move(job)]() mutable {
        if (!ticket.isCancelled())
            invoke(job, ticket);
    });
    return ticket;
}
