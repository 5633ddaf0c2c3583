#include "CuePipeline.h"
#include "FeatureSoundClassifier.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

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

// The goal: one minute through the pipeline, filter and classifier on, in under 300 ms. The
// argument 0 leaves the classifier out, to show what the detector itself costs.
void minuteThroughThePipeline(benchmark::State &state)
{
    const std::vector<float> audio = minuteOfAudio();
    const FeatureSoundClassifier classifier;
    std::vector<float> buffer;
    size_t events = 0;
    for (auto _ : state) {
        CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, state.range(0) ? &classifier : nullptr);
        pipeline.setMacIsPlaying(true);
        for (size_t at = 0; at < audio.size(); at += 800) {
            buffer.assign(audio.begin() + qsizetype(at), audio.begin() + qsizetype(std::min(audio.size(), at + 800)));
            events += pipeline.process(buffer).size();
        }
    }
    benchmark::DoNotOptimize(events);
}

}

BENCHMARK(minuteThroughThePipeline)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
