#include "CuePipeline.h"
#include "FedAudioSystem.h"
#include "MicListener.h"
#include "YamnetSoundClassifier.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const QString modelFolder = QStringLiteral(QUILLO_FIXTURES "/../../Resources/Models");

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

// The classifier the programs use, with the AVX2 kernels (1) or the portable ones (0); none when
// this processor or the model cannot give it.
std::unique_ptr<YamnetSoundClassifier> classifierFor(benchmark::State &state, int64_t kernels)
{
    const auto chosen = kernels ? YamnetForward::Kernels::Avx2 : YamnetForward::Kernels::Portable;
    if (!YamnetForward::available(chosen)) {
        state.SkipWithError("this processor has no AVX2 and FMA");
        return nullptr;
    }
    auto classifier = std::make_unique<YamnetSoundClassifier>(modelFolder, 0, chosen);
    if (!classifier->unavailableReason().isEmpty()) {
        state.SkipWithError(qPrintable(classifier->unavailableReason()));
        return nullptr;
    }
    return classifier;
}

// One minute through the pipeline, filter on, in the listener's pieces. Arguments: 0 leaves the
// classifier out, to show what the detector itself costs; 1 runs it with the AVX2 kernels, 2 with
// the portable ones. A minute in under 600 ms is under 1 % of one core.
void minuteThroughThePipeline(benchmark::State &state)
{
    const std::vector<float> audio = minuteOfAudio();
    std::unique_ptr<YamnetSoundClassifier> classifier;
    if (state.range(0)) {
        classifier = classifierFor(state, state.range(0) == 1);
        if (!classifier)
            return;
    }
    std::vector<float> buffer;
    size_t events = 0;
    for (auto _ : state) {
        CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, classifier.get());
        pipeline.setMacIsPlaying(true);
        for (size_t at = 0; at < audio.size(); at += MicListener::pieceFrames) {
            buffer.assign(audio.begin() + qsizetype(at),
                          audio.begin() + qsizetype(std::min(audio.size(), at + size_t(MicListener::pieceFrames))));
            events += pipeline.process(buffer).size();
        }
    }
    benchmark::DoNotOptimize(events);
}

// Listening as the tool does, for 30 s: the microphone listener over a fed sound server (room
// noise at real time in the deliveries the listener asks for), its analysis thread, the pipeline
// and the classifier, events back to this thread. Reported: the share of one core the process used
// (`core_percent`, the goal under 3) and how often its threads were woken (`wakeups_per_second`,
// the feeder standing for the server's thread included; the goal under 25). Argument: 1 for the
// AVX2 kernels, 0 for the portable ones.
void listening(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "PlaudaCuePipelineBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    const std::unique_ptr<YamnetSoundClassifier> classifier = classifierFor(state, state.range(0));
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
        QTimer::singleShot(30000, &application, &QCoreApplication::quit);
        QCoreApplication::exec();
        listener.stop();
        usage.end();
    }
    usage.report(state);
    benchmark::DoNotOptimize(events);
}

}

BENCHMARK(minuteThroughThePipeline)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(listening)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
