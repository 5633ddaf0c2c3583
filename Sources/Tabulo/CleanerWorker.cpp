#include "CleanerWorker.h"

#include <QMetaObject>
#include <QObject>

CleanerWorker::CleanerWorker(Mode mode) : m_mode(mode)
{
    // One thread: jobs follow each other in order, and none waits on another.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

CleanerWorker::~CleanerWorker()
{
    m_pool.waitForDone();
}

void CleanerWorker::run(QObject *context, Job job)
{
    if (m_mode == Mode::Inline) {
        if (const auto handBack = job())
            handBack();
        return;
    }
    m_pool.start([context, job = std::move(job)] {
        auto handBack = job();
        // A queued call to an object that is destroyed later is dropped with it; the owner waits
        // for this pool before it is destroyed, so `context` is alive here.
        if (handBack)
            QMetaObject::invokeMethod(context, std::move(handBack), Qt::QueuedConnection);
    });
}

void CleanerWorker::waitForIdle()
{
    m_pool.waitForDone();
}
