#pragma once

#include "CallApps.h"

#include <QString>

#include <optional>
#include <vector>

struct AudioProcess;
struct AudioSnapshot;

// Who holds the microphone: a known call app (or a browser, which may hold a web call) with the
// processes that count for it, or, without an app, every program that records.
struct MicUser
{
    std::optional<CallApp> app;
    std::vector<quint32> processes; // the sound server's client ids, in the snapshot's order

    friend bool operator==(const MicUser &, const MicUser &) = default;
};

// An input device, named by its UID (the sound server's source name).
struct AudioDeviceInfo
{
    QString uid;
    QString name; // the name the desktop shows; "Microphone" when it has none

    friend bool operator==(const AudioDeviceInfo &, const AudioDeviceInfo &) = default;
};

namespace CallDetector {

// Who is using the microphone, among `processes`: nothing when no program counts. Our own process,
// the suite's programs, speech services and the level meters of sound mixers never count.
std::optional<MicUser> micUser(const std::vector<AudioProcess> &processes, qint64 ownPID);

}

namespace AudioDevices {

// The distinct input devices the given clients record from, in first-seen order.
std::vector<AudioDeviceInfo> inputDevices(const AudioSnapshot &snapshot, const std::vector<quint32> &processes);
// The default input device; nothing when there is none or it is the monitor of an output.
std::optional<AudioDeviceInfo> defaultInput(const AudioSnapshot &snapshot);

}
