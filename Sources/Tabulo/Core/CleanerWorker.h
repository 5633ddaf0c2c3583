#pragma once

#include "Worker.h"

// Where the cleaner's file work runs: one job at a time, in the order given, on a thread of its own,
// so the GUI thread never waits for a folder listing, a package reader, a copy or a journal line on
// disk. Each job returns the call that hands its result back to the cleaner's thread. Unit tests
// run the jobs inline, so the result is there when the caller's call returns. Quitting waits for the
// job under way and those queued: a clean is never cut short.
class CleanerWorker : public Worker
{
public:
    explicit CleanerWorker(Mode mode = Mode::Thread)
        : Worker(QStringLiteral("Tabulo cleaner"), 1, mode, Ending::FinishAll)
    {
    }
};
