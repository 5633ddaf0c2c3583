#pragma once

#include "Actions.h"
#include "FakeListener.h"
#include "PlaudaMicMuter.h"

#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "FakeDisplaySleep.h"
#include "FakeMediaKeys.h"
#include "FakeProcesses.h"
#include "FakeSettingsStore.h"

#include <QCoreApplication>

// Tappora's action performer over fakes: the sound server (a microphone "mic" as the default
// input, the output "speakers" unmuted), media keys, the display and started programs.
struct PerformerFakes
{
    PerformerFakes() { audio.setSnapshot(deskSnapshot()); }
    // The server answers every write, and the answers are delivered.
    void settle()
    {
        audio.answerWrites();
        QCoreApplication::processEvents();
    }

    FakeClock clock;
    FakeAudioSystem audio{clock};
    AudioDeviceControl control{audio};
    FakeSettingsStore store;
    PlaudaMicMuter mic{control, store};
    FakeMediaKeys keys;
    FakeDisplaySleep display;
    FakeProcesses launched;
    SystemActionPerformer performer{keys, display, launched, audio, Shortcuts(QStringLiteral("/nonexistent")), mic};
};
