/*
 * Picks the program that counts as the microphone's user from a list of audio clients, then
 * resolves client ids to the devices they record from. The ids collected in a MicUser are the keys
 * inputDevices looks up in a snapshot. Nothing is kept between calls, so each answer depends only
 * on the arguments and the known apps.
 */
#include "CallDetection.h"

#include "AudioSystem.h"
#include "IgnoredAudioUsers.h"

namespace {

// Both device lookups name a source here, so the same source gives equal AudioDeviceInfo values,
// whose comparison includes the name.
QString shownName(const AudioSource &source)
{
    return source.description.isEmpty() ? QStringLiteral("Microphone") : source.description;
}

}

std::optional<MicUser> CallDetector::micUser(const std::vector<AudioProcess> &processes, qint64 ownPID)
{
    // A client that names neither its app nor its binary cannot be told apart from the rest.
    std::vector<const AudioProcess *> candidates;
    for (const AudioProcess &process : processes)
        if (process.isRunningInput && process.pid != ownPID && !(process.bundleID.isEmpty() && process.binary.isEmpty())
            && !isIgnoredAudioUser(process))
            candidates.push_back(&process);
    // Without this return, an idle microphone would yield a MicUser with no ids, which still reads
    // as someone recording.
    if (candidates.empty())
        return std::nullopt;

    // The order of known apps decides, not that of the processes.
    for (const CallApp &app : CallApps::known()) {
        MicUser user{app, {}};
        for (const AudioProcess *candidate : candidates)
            if (app.matches(candidate->bundleID, candidate->binary))
                user.processes.push_back(candidate->id);
        if (!user.processes.empty())
            return user;
    }
    MicUser user;
    for (const AudioProcess *candidate : candidates)
        user.processes.push_back(candidate->id);
    return user;
}

std::vector<AudioDeviceInfo> AudioDevices::inputDevices(const AudioSnapshot &snapshot, const std::vector<quint32> &processes)
{
    std::vector<AudioDeviceInfo> devices;
    for (const quint32 id : processes) {
        const AudioProcess *process = snapshot.process(id);
        if (!process)
            continue;
        for (const QString &name : process->sources) {
            const AudioSource *source = snapshot.source(name);
            if (!source || source->isMonitor)
                continue;
            // Clients recording from {a, b} and {b, c} give a, b, c.
            if (std::none_of(devices.begin(), devices.end(), [&](const AudioDeviceInfo &known) { return known.uid == name; }))
                devices.push_back({name, shownName(*source)});
        }
    }
    return devices;
}

std::optional<AudioDeviceInfo> AudioDevices::defaultInput(const AudioSnapshot &snapshot)
{
    const AudioSource *source = snapshot.source(snapshot.defaultSource);
    if (!source || source->isMonitor)
        return std::nullopt;
    return AudioDeviceInfo{source->name, shownName(*source)};
}
