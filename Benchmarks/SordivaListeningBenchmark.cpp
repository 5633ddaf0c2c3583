// What guarding a call costs, without a sound server: the mute engine polls once a second and
// listens to a microphone whose recording is room noise fed at real time from a thread of its own,
// as the server's thread would; the samples go through the listener's ring to the analysis thread,
// the sound classifier, the frames back to this thread and the sound rules. Reported as the share
// of one core the whole process used over the run (`core_percent`; the goal is under 3), with how
// often the engine announced a change while a frame's labels were shown (`changes_per_second`:
// a frame every classifier step and one poll a second when nothing is lost). The argument: 1 for
// the classifier's AVX2 kernels, 0 for its portable ones.
#include "AudioSystem.h"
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

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <thread>

namespace {

constexpr int rate = 16000;
constexpr double seconds = 30;

// A room: a fan's 100 Hz hum and its harmonic, broadband noise, now and then a chair's creak.
std::vector<float> room()
{
    std::mt19937 random(11);
    std::normal_distribution<float> hiss(0.0f, 0.004f);
    std::vector<float> samples(size_t(8 * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        const double hum = 0.01 * std::sin(2 * std::numbers::pi * 100 * t) + 0.004 * std::sin(2 * std::numbers::pi * 200 * t);
        const double creak = std::fmod(t, 3.7) < 0.08 ? 0.05 * std::sin(2 * std::numbers::pi * 730 * t) : 0.0;
        samples[i] = float(hum + creak) + hiss(random);
    }
    return samples;
}

// A recording fed from a thread at real time, in the deliveries asked for.
class FedCapture final : public AudioCapture
{
public:
    FedCapture(int frames, Frames onFrames) : AudioCapture(rate, 1)
    {
        m_feeder = std::thread([this, frames, onFrames = std::move(onFrames)] {
            const std::vector<float> audio = room();
            const auto step = std::chrono::microseconds(qint64(1e6 * frames / rate));
            auto next = std::chrono::steady_clock::now();
            size_t at = 0;
            while (!m_stop.load()) {
                if (at + size_t(frames) > audio.size())
                    at = 0;
                onFrames(std::span<const float>(audio.data() + at, size_t(frames)));
                heardAt(QDateTime::currentMSecsSinceEpoch());
                at += size_t(frames);
                next += step;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~FedCapture() override
    {
        m_stop.store(true);
        m_feeder.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_feeder;
};

// One microphone, recorded by a Zoom call.
class FedAudioSystem final : public AudioSystem
{
public:
    FedAudioSystem()
    {
        m_snapshot.connected = true;
        m_snapshot.sources.push_back(AudioSource{u"mic"_qs, u"Desk Mic"_qs, false, false, {1.0f}, rate, 1});
        m_snapshot.defaultSource = u"mic"_qs;
        AudioProcess zoom;
        zoom.id = 3;
        zoom.pid = 4100;
        zoom.name = u"zoom"_qs;
        zoom.bundleID = u"us.zoom.Zoom"_qs;
        zoom.binary = u"zoom"_qs;
        zoom.isRunningInput = true;
        zoom.sources = {u"mic"_qs};
        m_snapshot.processes.push_back(zoom);
    }
    const AudioSnapshot &snapshot() const override { return m_snapshot; }
    void setSourceMute(const QString &, bool, Done done) override { answer(std::move(done)); }
    void setSourceVolumes(const QString &, const std::vector<float> &, Done done) override { answer(std::move(done)); }
    std::unique_ptr<AudioCapture> capture(const CaptureRequest &request, AudioCapture::Frames onFrames,
                                          std::function<void()>) override
    {
        return std::make_unique<FedCapture>(request.bufferFrames, std::move(onFrames));
    }

private:
    void answer(Done done)
    {
        if (done)
            QMetaObject::invokeMethod(this, [done = std::move(done)] { done(true); }, Qt::QueuedConnection);
    }
    AudioSnapshot m_snapshot;
};

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void listening(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "SordivaListeningBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    QTemporaryDir dir;
    JsonSettingsStore store(dir.filePath(u"org.quillo.sordiva.json"_qs));
    FedAudioSystem audio;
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

    double cpu = 0;
    double wall = 0;
    qint64 changes = 0;
    for (auto _ : state) {
        MuteEngine engine(store, deps);
        // Every frame, as the live check would see it.
        engine.setLiveCheck(true);
        QObject::connect(&engine, &MuteEngine::changed, [&] {
            if (!engine.liveLabels().empty())
                ++changes;
        });
        const double cpuBefore = processSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        engine.start();
        QTimer::singleShot(int(seconds * 1000), &application, &QCoreApplication::quit);
        QCoreApplication::exec();
        engine.shutdown();
        engine.stop();
        cpu += processSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    state.counters["core_percent"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["changes_per_second"] = wall > 0 ? double(changes) / wall : 0;
}

}

BENCHMARK(listening)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
