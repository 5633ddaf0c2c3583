// What guarding a call costs, without a sound server: the mute engine polls once a second and
// listens to a microphone whose recording is room noise fed at real time from a thread of its own,
// as the server's thread would; the samples go through the listener's ring to the analysis thread,
// the sound classifier, the frames back to this thread and the sound rules. Reported as the share
// of one core the whole process used over the run (`core_percent`; the goal is under 3), how often
// its threads were woken (`wakeups_per_second`, the feeder standing for the server's thread
// included; the goal is under 25), and how often the engine announced a change while a frame's labels were shown (`changes_per_second`:
// a frame every classifier step and one poll a second when nothing is lost). The first argument:
// 1 for the classifier's AVX2 kernels, 0 for its portable ones; the second: 1 when the call also
// plays the other side's sound, so that the loudspeakers' monitor is recorded beside the
// microphone and its echo taken out before the classifier hears it.
#include "FedAudioSystem.h"
#include "JsonSettingsStore.h"
#include "MuteEngine.h"
#include "MuteState.h"
#include "SystemClock.h"
#include "TimerScheduler.h"
#include "YamnetSoundClassifier.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>


namespace {

using fed::FedAudioSystem;

constexpr double seconds = 30;

void listening(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "SordivaListeningBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    QTemporaryDir dir;
    JsonSettingsStore store(dir.filePath(u"org.quillo.sordiva.json"_qs));
    FedAudioSystem audio;
    audio.setCallPlays(state.range(1) == 1);
    const auto kernels = state.range(0) ? YamnetForward::Kernels::Avx2 : YamnetForward::Kernels::Portable;
    if (!YamnetForward::available(kernels)) {
        state.SkipWithError("this processor has no AVX2 and FMA");
        return;
    }
    const YamnetSoundClassifier classifier(QStringLiteral(QUILLO_FIXTURES "/../../Resources/Models"), 0, kernels);
    if (!classifier.unavailableReason().isEmpty()) {
        state.SkipWithError(qPrintable(classifier.unavailableReason()));
        return;
    }
    SystemClock clock;
    TimerScheduler scheduler;
    MuteEngine::Dependencies deps;
    deps.processes = [&] { return audio.snapshot().processes; };
    deps.inputDevices = [&](const std::vector<quint32> &ids) { return AudioDevices::inputDevices(audio.snapshot(), ids); };
    deps.defaultInput = [&] { return AudioDevices::defaultInput(audio.snapshot()); };
    deps.makeListener = [&](const AudioDeviceInfo &device) -> std::unique_ptr<SoundListener> {
        return std::make_unique<MicSoundListener>(audio, classifier, device.uid);
    };
    deps.makeMuter = [&] { return std::make_unique<AudioSystemMuter>(audio); };
    deps.ownPID = QCoreApplication::applicationPid();
    deps.clock = &clock;
    deps.scheduler = &scheduler;

    fed::Usage usage;
    qint64 changes = 0;
    for (auto _ : state) {
        MuteEngine engine(store, deps);
        // Every frame, as the live check would see it.
        engine.setLiveCheck(true);
        QObject::connect(&engine, &MuteEngine::changed, [&] {
            if (!engine.liveLabels().empty())
                ++changes;
        });
        usage.begin();
        engine.start();
        QTimer::singleShot(int(seconds * 1000), &application, &QCoreApplication::quit);
        QCoreApplication::exec();
        engine.shutdown();
        engine.stop();
        usage.end();
    }
    usage.report(state);
    state.counters["changes_per_second"] = usage.wallSeconds() > 0 ? double(changes) / usage.wallSeconds() : 0;
}

}

BENCHMARK(listening)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
