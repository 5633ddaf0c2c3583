/*
 * Works out from the audio system's process list who is using the microphone, and which input
 * devices are in use. micUser narrows the processes to candidates and credits them to a known call
 * app where one matches. The ids it collects are of the kind inputDevices looks up in a snapshot
 * to reach the sources behind them. Nothing is remembered between calls, so each result is only as
 * fresh as the data passed in.
 */
#include "CallDetection.h"

#include "AudioSystem.h"
#include "QuilloApp.h"

namespace {

// App ids whose use of the microphone is never a call: the suite's own programs, speech and
// assistant services, and the level meters of the sound mixers.
const QStringList &ignoredPrefixes()
{
    static const QStringList prefixes = {
        QuilloApp::bundlePrefix() + u'.',
        QStringLiteral("com.apple.corespeechd"),
        QStringLiteral("com.apple.CoreSpeech"),
        QStringLiteral("com.apple.siri"),
        QStringLiteral("com.apple.assistantd"),
        QStringLiteral("com.apple.accessibility.heard"),
        QStringLiteral("com.apple.SpeechRecognitionCore"),
        QStringLiteral("com.apple.controlcenter"),
        QStringLiteral("org.PulseAudio.pavucontrol"),
        QStringLiteral("pavucontrol"),
        QStringLiteral("org.gnome.Settings"),
        QStringLiteral("gnome-control-center"),
    };
    return prefixes;
}

// The same mixers known by their binary, for clients that give no app id.
const QStringList &ignoredBinaries()
{
    static const QStringList binaries = {QStringLiteral("pavucontrol"), QStringLiteral("gnome-control-center")};
    return binaries;
}

bool ignored(const AudioProcess &process)
{
    // A prefix also covers longer ids: "com.apple.siri" matches "com.apple.siri.x" too. The dot
    // added to the suite's own prefix limits it to ids below that prefix.
    for (const QString &prefix : ignoredPrefixes())
        if (process.bundleID.startsWith(prefix))
            return true;
    // Binaries must match whole, and are checked even when the client gave an app id.
    return ignoredBinaries().contains(process.binary);
}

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
            && !ignored(process))
            candidates.push_back(&process);
    if (candidates.empty())
        return std::nullopt;

    // The order of known() decides when two call apps record at once: the first match wins, and
    // only its processes are listed.
    for (const CallApp &app : CallApps::known()) {
        MicUser user{app, {}};
        for (const AudioProcess *candidate : candidates)
            if (app.matches(candidate->bundleID, candidate->binary))
                user.processes.push_back(candidate->id);
        if (!user.processes.empty())
            return user;
    }
    // No known app matched, so `app` stays default-constructed and the ids of all candidates are
    // gathered, even from unrelated programs.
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
            // A monitor source carries what an output plays, not a microphone.
            if (!source || source->isMonitor)
                continue;
            // Two processes recording from one source give one entry, in first-seen order.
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
