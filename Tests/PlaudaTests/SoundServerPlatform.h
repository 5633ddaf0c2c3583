#pragma once

#include "EventWait.h"
#include "FakePlatform.h"
#include "FeatureSoundClassifier.h"
#include "LogindSessionEvents.h"
#include "PulseAudioSystem.h"

#include <QDBusConnection>

#include <memory>

// The platform Tappora hears and acts through on the test session: its sound server, the screen
// saver on its bus (no logind there) and the real sound classifier. Every other service is a fake,
// the scheduler among them, so a test moves the engine's poll on by hand.
inline std::unique_ptr<Platform> soundServerPlatform()
{
    Platform::Services services = FakePlatform::fakeServices();
    auto audio = std::make_unique<PulseAudioSystem>(QStringList());
    // The tests start from the server's state, as the tool does.
    EventWait::until([&] { return audio->isReady(); }, 30000);
    services.audioSystem = std::move(audio);
    services.sessionEvents =
        std::make_unique<LogindSessionEvents>(QDBusConnection(QStringLiteral("none")), QDBusConnection::sessionBus());
    services.soundClassifier = std::make_unique<FeatureSoundClassifier>();
    return std::make_unique<Platform>(std::move(services));
}
