#include "FeatureSoundClassifier.h"
#include "LogMelSpectrogram.h"
#include "YamnetForward.h"
#include "YamnetSoundClassifier.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

const QString modelFolder = QStringLiteral(QUILLO_FIXTURES "/../../Resources/Models");

// Ten seconds of room noise with a voice-like hum and a few bursts, at `rate`.
std::vector<float> roomAudio(double rate)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::vector<float> samples(size_t(10 * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        const double voice = std::fmod(t, 2.0) < 1.0 ? 0.2 * std::sin(2 * std::numbers::pi * 180 * t) : 0.0;
        const double burst = std::fmod(t, 1.5) < 0.01 ? 0.5 : 0.0;
        samples[i] = float(voice) + noise(random) * float(1.0 + burst * 40);
    }
    return samples;
}

const YamnetSoundClassifier &yamnet(int hopFrames, YamnetForward::Kernels kernels)
{
    static std::map<std::pair<int, int>, std::unique_ptr<YamnetSoundClassifier>> made;
    auto &classifier = made[{hopFrames, int(kernels)}];
    if (!classifier)
        classifier = std::make_unique<YamnetSoundClassifier>(modelFolder, hopFrames, kernels);
    return *classifier;
}

// Ten seconds of audio through fresh streams, in 1,024-sample pieces as a tool's capture delivers
// them. `core%` is the share of one core that listening takes (the time spent per second of audio).
void listen(benchmark::State &state, const SoundClassifier &classifier, const std::vector<float> &audio)
{
    int verdicts = 0;
    for (auto _ : state) {
        auto stream = classifier.makeStream(16000);
        for (size_t at = 0; at < audio.size(); at += 1024)
            stream->analyze(audio.data() + at, qsizetype(std::min<size_t>(1024, audio.size() - at)),
                            [&](const SoundVerdict &) { ++verdicts; });
    }
    benchmark::DoNotOptimize(verdicts);
    state.counters["core%"] = benchmark::Counter(10.0 / 100.0 * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Reading and checking the model file, as a program does when it starts.
void yamnetLoad(benchmark::State &state)
{
    for (auto _ : state) {
        YamnetSoundClassifier classifier(modelFolder);
        if (!classifier.unavailableReason().isEmpty())
            state.SkipWithError(qPrintable(classifier.unavailableReason()));
        benchmark::DoNotOptimize(classifier.model().get());
    }
}

// One patch through the network alone (arg: 1 for AVX2 and FMA, 0 for the portable kernels).
void yamnetPatch(benchmark::State &state)
{
    const auto kernels = state.range(0) ? YamnetForward::Kernels::Avx2 : YamnetForward::Kernels::Portable;
    if (!YamnetForward::available(kernels)) {
        state.SkipWithError("this processor has no AVX2 and FMA");
        return;
    }
    const YamnetSoundClassifier &classifier = yamnet(0, kernels);
    if (!classifier.model()) {
        state.SkipWithError(qPrintable(classifier.unavailableReason()));
        return;
    }
    YamnetForward forward(classifier.model(), kernels);
    const std::vector<float> audio = roomAudio(16000);
    LogMelSpectrogram frontEnd;
    std::vector<float> patch(size_t(YamnetModel::patchFrames) * YamnetModel::melBands);
    for (int f = 0; f < YamnetModel::patchFrames; ++f)
        frontEnd.frame(audio.data() + 16000 + f * LogMelSpectrogram::hop, patch.data() + size_t(f) * YamnetModel::melBands);
    std::vector<float> scores(size_t(classifier.model()->classCount()));
    for (auto _ : state) {
        forward.run(patch.data(), scores.data());
        benchmark::DoNotOptimize(scores.data());
    }
}

// Always-on listening; the goal is under 3 % of one core. Args: the hop in 10 ms frames (0: the
// classifier's own for the kernels), AVX2 or not.
void yamnetListening(benchmark::State &state)
{
    const auto kernels = state.range(1) ? YamnetForward::Kernels::Avx2 : YamnetForward::Kernels::Portable;
    if (!YamnetForward::available(kernels)) {
        state.SkipWithError("this processor has no AVX2 and FMA");
        return;
    }
    const YamnetSoundClassifier &classifier = yamnet(int(state.range(0)), kernels);
    if (!classifier.model()) {
        state.SkipWithError(qPrintable(classifier.unavailableReason()));
        return;
    }
    listen(state, classifier, roomAudio(16000));
}

// The small feature classifier, for comparison.
void featureListening(benchmark::State &state)
{
    listen(state, FeatureSoundClassifier(), roomAudio(16000));
}

}

BENCHMARK(yamnetLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(yamnetPatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(yamnetListening)->ArgsProduct({{0, 12, 24, 48}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(featureListening)->Unit(benchmark::kMillisecond);
