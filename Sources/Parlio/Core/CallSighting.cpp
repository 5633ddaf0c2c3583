/*
 * Finds the call among the sound server's clients in two passes. The clients that may count are
 * gathered once as pointers into the caller's vector, then matched against the table of known apps
 * and last against the active call. Whichever pass succeeds, sightingFor collects the matching
 * app's clients again, recording or not.
 */
#include "CallSighting.h"

#include "AudioSystem.h"

namespace {
bool belongs(const CallApp &app, const AudioProcess &process)
{
    return app.matches(process.bundleID, process.binary);
}

CallSighting sightingFor(const CallApp &app, const std::vector<const AudioProcess *> &candidates)
{
    CallSighting sighting{app, false, {}};
    for (const AudioProcess *process : candidates) {
        if (!belongs(app, *process))
            continue;
        sighting.micOpen = sighting.micOpen || process->isRunningInput;
        sighting.processes.push_back(process->id);
    }
    return sighting;
}
}

std::optional<CallSighting> CallDetector::sight(const std::vector<AudioProcess> &processes,
                                                const std::optional<CallApp> &active, bool includeBrowsers,
                                                qint64 ownPID)
{
    std::vector<const AudioProcess *> candidates;
    for (const AudioProcess &process : processes)
        if (process.pid != ownPID && !(process.bundleID.isEmpty() && process.binary.isEmpty()))
            candidates.push_back(&process);

    // The first recording app in table order wins, even over an active call of a later app.
    for (const CallApp &app : CallApps::known()) {
        if (app.isBrowser && !includeBrowsers)
            continue;
        for (const AudioProcess *process : candidates)
            if (process->isRunningInput && belongs(app, *process))
                return sightingFor(app, candidates);
    }
    // Recording is not asked for here, so a call whose microphone is closed goes on. Neither is
    // isBrowser, so excluding browsers does not cut off a browser call under way.
    if (active)
        for (const AudioProcess *process : candidates)
            if (belongs(*active, *process))
                return sightingFor(*active, candidates);
    return std::nullopt;
}
