#pragma once

#include <QThreadPool>

#include <functional>

class QObject;

// Where the cleaner's file work runs: one job at a time, in the order given, on a thread of its own,
// so the GUI thread never waits for a folder listing, a package reader, a copy or a journal line on
// disk. Each job returns the call that hands its result back; that call runs on the thread of
// `context` (the GUI thread) through its event queue, and never once `context` is gone. Unit tests
// run the jobs inline: the job and its hand-back run at once, so the result is there when the
// caller's call returns.
class CleanerWorker
{
public:
    enum class Mode { Thread, Inline };
    explicit CleanerWorker(Mode mode = Mode::Thread);
    // Waits for the job under way and those queued: a clean is never cut short by quitting.
    ~CleanerWorker();
    CleanerWorker(const CleanerWorker &) = delete;
    CleanerWorker &operator=(const CleanerWorker &) = delete;

    using Job = std::function<std::function<void()>()>;
    void run(QObject *context, Job job);
    // Waits until every job given so far has run (not its hand-back). For shutdown and tests.
    void waitForIdle();
    Mode mode() const { return m_mode; }

private:
    Mode m_mode;
    QThreadPool m_pool;
};
