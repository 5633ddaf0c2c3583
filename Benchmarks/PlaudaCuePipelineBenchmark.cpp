#include "CuePipeline.h"
#include "FedAudioSystem.h"
#include "MicListener.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "PlaudaParts.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "PlaudaCuePipelineBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// The classifier Tappora hears with, from a platform made as the program makes it (after the
// application, as there); none when it cannot work here.
const SoundClassifier *tapporaClassifier(benchmark::State &state)
{
    application();
    static const std::unique_ptr<Platform> platform = makePlatform();
    const SoundClassifier &classifier = PlaudaParts::classifier(*platform);
    if (const QString reason = classifier.unavailableReason(); !reason.isEmpty()) {
        state.SkipWithError(qPrintable(reason));
        return nullptr;
    }
    return &classifier;
}

// A minute at 16 kHz: room noise, a hum of music, and a double clap every five seconds.
std::vector<float> minuteOfAudio()
{
    constexpr int rate = 16000;
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    std::vector<float> samples(size_t(60 * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = noise(random) + 0.05f * float(std::sin(double(i) * 2 * 3.14159 * 220 / rate));
    for (int second = 2; second < 60; second += 5)
        for (const double onset : {0.0, 0.3})
            for (size_t i = 0; i < 80; ++i)
                samples[size_t((second + onset) * rate) + i] += (i % 2 ? 0.5f : -0.5f) * float(80 - i) / 80;
    return samples;
}

// A minute of music the computer plays: a note of eight harmonics every quarter second, and
// what the microphone hears of it 120 ms later, a little quieter, with the minute of room and
// claps above.
std::pair<std::vector<float>, std::vector<float>> minuteOfPlayedMusic(const std::vector<float> &room)
{
    constexpr int rate = 16000;
    std::mt19937 random(12);
    std::uniform_real_distribution<double> pitch(150, 600);
    std::vector<float> played(room.size());
    double frequency = pitch(random);
    for (size_t i = 0; i < played.size(); ++i) {
        if (i % (rate / 4) == 0)
            frequency = pitch(random);
        const double t = double(i % (rate / 4)) / rate;
        double note = 0;
        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            note += std::sin(2 * 3.14159 * frequency * harmonic * double(i) / rate) / harmonic;
        played[i] = float(0.1 * note * std::exp(-4 * t));
    }
    std::vector<float> heard = room;
    for (size_t i = size_t(0.12 * rate); i < heard.size(); ++i)
        heard[i] += 0.7f * played[i - size_t(0.12 * rate)];
    return {std::move(heard), std::move(played)};
}

// One minute through the pipeline, filter on, in the listener's pieces. Argument: 0 leaves the
// classifier out, to show what the detector itself costs; 1 runs Tappora's classifier with it; 2
// also gives it what the computer plays, whose echo it takes out. A minute in under 600 ms is
// under 1 % of one core.
void minuteThroughThePipeline(benchmark::State &state)
{
    std::vector<float> audio = minuteOfAudio();
    std::vector<float> played;
    if (state.range(0) == 2)
        std::tie(audio, played) = minuteOfPlayedMusic(audio);
    const SoundClassifier *classifier = nullptr;
    if (state.range(0)) {
        classifier = tapporaClassifier(state);
        if (!classifier)
            return;
    }
    std::vector<float> buffer;
    size_t events = 0;
    for (auto _ : state) {
        CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, classifier);
        pipeline.setMacIsPlaying(true);
        for (size_t at = 0; at < audio.size(); at += MicListener::pieceFrames) {
            if (!played.empty())
                pipeline.hearPlayed(std::span(played).subspan(at, std::min(played.size() - at, size_t(MicListener::pieceFrames))));
            buffer.assign(audio.begin() + qsizetype(at),
                          audio.begin() + qsizetype(std::min(audio.size(), at + size_t(MicListener::pieceFrames))));
            events += pipeline.process(buffer).size();
        }
    }
    benchmark::DoNotOptimize(events);
}

// Listening as the tool does, for 30 s: the microphone listener over a fed sound server (room
// noise at real time in the deliveries the listener asks for), its analysis thread, the pipeline
// and the classifier, events back to this thread. Argument 1: another app plays, so what the
// loudspeakers play is recorded beside the microphone and its echo taken out. Reported: the share of one core the process used
// (`core_percent`, the goal under 3) and how often its threads were woken (`wakeups_per_second`,
// the feeder standing for the server's thread included; the goal under 25). The classifier is the
// one Tappora hears with; YAMNet's kernels are measured in the platform's classifier benchmark.
void listening(benchmark::State &state)
{
    const SoundClassifier *classifier = tapporaClassifier(state);
    if (!classifier)
        return;
    fed::FedAudioSystem audio;
    fed::Usage usage;
    size_t events = 0;
    for (auto _ : state) {
        MicListener listener(audio, *classifier);
        usage.begin();
        if (const auto failure = listener.start(Sensitivity::Normal, CueSound::Clap, [&](const CueEvent &) { ++events; })) {
            state.SkipWithError(qPrintable(*failure));
            return;
        }
        listener.setMacIsPlaying(state.range(0) == 1);
        QTimer::singleShot(30000, &application(), &QCoreApplication::quit);
        QCoreApplication::exec();
        listener.stop();
        usage.end();
    }
    usage.report(state);
    benchmark::DoNotOptimize(events);
}

}

BENCHMARK(minuteThroughThePipeline)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(listening)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
