#pragma once

#include "CallApps.h"

#include <QtGlobal>

#include <optional>
#include <vector>

struct AudioProcess;

// A known call app seen in a call: which app, whether it has the microphone open, and every one
// of its sound server clients, in the server's order.
struct CallSighting
{
    CallApp app;
    bool micOpen = false;
    std::vector<quint32> processes;

    friend bool operator==(const CallSighting &, const CallSighting &) = default;
};

namespace CallDetector {
// The call among the server's clients: the first known app (table order; browsers only when
// included) with a client recording from an input, else the `active` call while any client of
// its app is still listed. Our own process and clients that name neither app id nor binary never
// count.
std::optional<CallSighting> sight(const std::vector<AudioProcess> &processes, const std::optional<CallApp> &active,
                                  bool includeBrowsers, qint64 ownPID);
}
