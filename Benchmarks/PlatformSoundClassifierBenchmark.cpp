#include "FeatureSoundClassifier.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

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

// Real time per second of processing, reported as the counter `realtime` (how many seconds of
// audio one core classifies in a second); the goal is at least 200.
void classify(benchmark::State &state)
{
    const double rate = double(state.range(0));
    const std::vector<float> audio = roomAudio(rate);
    FeatureSoundClassifier classifier;
    int windows = 0;
    for (auto _ : state) {
        auto stream = classifier.makeStream(rate);
        for (size_t at = 0; at < audio.size(); at += 1024)
            stream->analyze(audio.data() + at, qsizetype(std::min<size_t>(1024, audio.size() - at)),
                            [&](const SoundVerdict &) { ++windows; });
    }
    benchmark::DoNotOptimize(windows);
    state.counters["realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

}

BENCHMARK(classify)->Arg(16000)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
