#pragma once

#include <functional>

class QObject;

// Runs `work` on `context`'s thread once the events already waiting there have been handled.
// A queued call would not do: calls queued one after another run back to back, before the
// desktop's input and the timers that came due meanwhile, so the steps of a long start would
// add up to one long freeze. A zero-interval timer goes after them. Nothing runs if `context`
// is gone first.
void afterWaitingEvents(QObject *context, std::function<void()> work);
