// Mutes the default microphone through Tappora's muter over a settings file, says so, and waits
// to be killed while the microphone is muted.
#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "JsonSettingsStore.h"
#include "PlaudaMicMuter.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    JsonSettingsStore store(QString::fromLocal8Bit(argv[1]));
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioSnapshot snapshot;
    snapshot.connected = true;
    snapshot.sources = {FakeAudioSystem::microphone(QStringLiteral("alsa_input.usb-mic"))};
    snapshot.defaultSource = QStringLiteral("alsa_input.usb-mic");
    audio.setSnapshot(snapshot);
    AudioDeviceControl control(audio);
    PlaudaMicMuter muter(control, store);
    muter.toggle([](std::optional<bool> muted) {
        std::printf("%s\n", muted.value_or(false) ? "muted" : "failed");
        std::fflush(stdout);
    });
    audio.answerWrites();
    return app.exec();
}
