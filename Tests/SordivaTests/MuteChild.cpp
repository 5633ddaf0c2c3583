// Mutes a microphone through the mute controller for a long hold, says "muted", and waits to be
// killed: the crash test's child.
// Usage: sordiva-mute-child <settings file> <source name>

#include "JsonSettingsStore.h"
#include "MuteController.h"
#include "PulseAudioSystem.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    PulseAudioSystem audio({});
    JsonSettingsStore store(QString::fromLocal8Bit(argv[1]));
    SystemClock clock;
    AudioSystemMuter muter(audio);
    MuteController controller(muter, store, clock);
    controller.setHold(3600);
    const QString source = QString::fromLocal8Bit(argv[2]);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!audio.unavailableReason().isEmpty())
            QCoreApplication::exit(3);
        if (!audio.snapshot().source(source))
            return;
        poll.stop();
        if (controller.detected(source) != MuteController::Outcome::Muted)
            QCoreApplication::exit(4);
        std::puts("muted");
        std::fflush(stdout);
    });
    poll.start(10);
    return app.exec();
}
