#pragma once

#include "FakePlatform.h"
#include "FakeSoundListener.h"
#include "SordivaTool.h"

#include <memory>

// Sordiva as its tests see it: the sound server offers one microphone, "Desk Mic", as the default
// input; every listener the tool makes is a FakeSoundListener noted in `listener` while it lives;
// the microphone's permission is `access`; and no timer runs on its own.
namespace SordivaOnFakes {

inline void plugInDeskMic(FakePlatform &platform)
{
    AudioSource mic = FakeAudioSystem::microphone(QStringLiteral("mic"));
    mic.description = QStringLiteral("Desk Mic");
    platform.fakeAudioSystem().setSnapshot(AudioSnapshot{.connected = true, .sources = {mic}, .defaultSource = QStringLiteral("mic")});
}

// `listener` and `access` are read and written for as long as the tool lives.
inline std::unique_ptr<SordivaTool> makeTool(FakePlatform &platform, FakeSoundListener *&listener, const MuteEngine::MicAccess &access)
{
    MuteEngine::Dependencies deps = SordivaTool::dependencies(platform);
    deps.makeListener = [&listener](const AudioDeviceInfo &device) {
        auto made = std::make_unique<FakeSoundListener>(device.uid);
        listener = made.get();
        made->onDestroy = [&listener, raw = made.get()] {
            if (listener == raw)
                listener = nullptr;
        };
        return std::unique_ptr<SoundListener>(std::move(made));
    };
    deps.micAuthorization = [&access] { return access; };
    deps.runsTimers = false;
    return std::make_unique<SordivaTool>(platform, std::move(deps));
}

// What a test's fixture holds to make the tool: the platform with the desk microphone plugged in,
// the listener the tool made last, and the microphone's permission.
struct Rig
{
    Rig() { plugInDeskMic(platform); }
    std::unique_ptr<SordivaTool> makeTool() { return SordivaOnFakes::makeTool(platform, listener, access); }

    FakePlatform platform;
    MuteEngine::MicAccess access = MuteEngine::MicAccess::Allowed;
    FakeSoundListener *listener = nullptr;
};

} // namespace SordivaOnFakes
