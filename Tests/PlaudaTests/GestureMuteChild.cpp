// Runs Tappora's engine on the test session's sound server over a settings file, mutes the
// default microphone with a mute-the-mic gesture, says so, and waits to be killed while it holds
// the microphone muted.
#include "PlaudaParts.h"
#include "SoundServerPlatform.h"

#include "JsonSettingsStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    JsonSettingsStore store(QString::fromLocal8Bit(argv[1]));
    const std::unique_ptr<Platform> platform = soundServerPlatform();
    PlaudaParts parts(*platform, store);
    CueEngine &engine = parts.engine;
    engine.setDoubleAction(CueAction::MuteMic);
    bool said = false;
    QObject::connect(&engine, &CueEngine::changed, &app, [&] {
        // The gesture's outcome comes with the server's answer.
        if (!said && engine.lastGesture()) {
            said = true;
            std::printf("%s\n", qPrintable(engine.lastGesture()->result));
            std::fflush(stdout);
        }
    });
    // The gesture, once the server has told which microphone is the default.
    bool performed = false;
    const auto perform = [&] {
        if (performed || platform->audioSystem().snapshot().defaultSource.isEmpty())
            return;
        performed = true;
        engine.perform(Gesture::Double, CueSound::Clap);
    };
    QObject::connect(&platform->audioSystem(), &AudioSystem::changed, &app, perform);
    perform();
    return app.exec();
}
