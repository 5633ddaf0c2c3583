#include "Worker.h"

#include <QThreadPool>

#include <pthread.h>

Worker::Worker(const QString &name, int threads, Mode mode, Ending ending)
    : m_name(name), m_mode(mode), m_ending(ending)
{
    if (m_mode != Mode::Thread)
        return;
    m_pool = new QThreadPool;
    m_pool->setObjectName(m_name);
    m_pool->setMaxThreadCount(std::max(1, threads));
}

Worker::~Worker()
{
    if (m_ending == Ending::DropQueued)
        *m_closing = true;
    if (m_pool) {
        m_pool->waitForDone();
        delete m_pool;
    } else if (m_ending == Ending::FinishAll) {
        runPending();
    }
}

std::shared_ptr<Worker::Delivery> Worker::deliveryTo(QObject *receiver)
{
    auto delivery = std::make_shared<Delivery>();
    if (!receiver)
        return delivery;
    delivery->receiver = receiver;
    // Runs on the receiver's thread as it is destroyed, before its queued calls are thrown away, so
    // a worker that holds the lock while it queues a call never queues one to a dead object.
    delivery->watch = QObject::connect(receiver, &QObject::destroyed,
                                       [weak = std::weak_ptr<Delivery>(delivery)] {
                                           if (const auto alive = weak.lock()) {
                                               std::lock_guard lock(alive->mutex);
                                               alive->receiver = nullptr;
                                           }
                                       });
    return delivery;
}

void Worker::handBack(const std::shared_ptr<Delivery> &delivery, const WorkTicket &ticket, std::function<void()> call)
{
    // On the receiver's thread: the ticket is read there, so a cancel made there always wins.
    auto arrive = [delivery, ticket, call = std::move(call)] {
        QObject::disconnect(delivery->watch);
        if (!ticket.isCancelled() && call)
            call();
    };
    if (m_mode != Mode::Thread) {
        QObject *receiver = nullptr;
        {
            std::lock_guard lock(delivery->mutex);
            receiver = delivery->receiver;
        }
        if (receiver)
            arrive();
        return;
    }
    // Queued even when cancelled: the receiver's thread lets go of the receiver's `destroyed`.
    std::lock_guard lock(delivery->mutex);
    if (delivery->receiver)
        QMetaObject::invokeMethod(delivery->receiver, std::move(arrive), Qt::QueuedConnection);
}

void Worker::start(std::function<void()> task)
{
    switch (m_mode) {
    case Mode::Inline:
        task();
        return;
    case Mode::OnDemand:
        m_pending.push_back(std::move(task));
        return;
    case Mode::Thread:
        break;
    }
    m_pool->start([this, task = std::move(task)] {
        // The pool's threads carry its name, so a debugger or `top -H` shows whose work this is.
        thread_local const Worker *named = nullptr;
        if (named != this) {
            named = this;
            pthread_setname_np(pthread_self(), m_name.toUtf8().left(15).constData());
        }
        task();
    });
}

int Worker::runPending()
{
    int count = 0;
    while (!m_pending.empty()) {
        std::function<void()> task = std::move(m_pending.front());
        m_pending.pop_front();
        task();
        ++count;
    }
    return count;
}

void Worker::waitForIdle()
{
    if (m_pool)
        m_pool->waitForDone();
}
