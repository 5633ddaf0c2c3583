// What taking the played sound's echo out of the microphone costs while the computer plays music:
// ten seconds at 16 kHz through a canceller that has found the delay and keeps learning, in the
// 800-sample pieces a listening tool gets. `core%` is the share of one core it takes.

#include "EchoCanceller.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double rate = 16000;

// Chords that change every quarter second over a noise floor, and a microphone that hears them
// 120 ms later through a short decaying reflection.
struct Sound
{
    std::vector<float> played, microphone;

    Sound()
    {
        std::mt19937 random(5);
        std::normal_distribution<float> noise(0.0f, 0.01f);
        played.resize(size_t(10 * rate));
        for (size_t n = 0; n < played.size(); ++n) {
            const double t = double(n) / rate;
            const int chord = int(t * 4);
            double sum = 0;
            for (int voice = 0; voice < 3; ++voice)
                sum += std::sin(2 * std::numbers::pi * 220 * std::pow(2.0, ((chord * 5 + voice * 4) % 12) / 12.0) * t);
            played[n] = float(0.1 * sum * std::exp(-std::fmod(t, 0.25) * 6)) + noise(random);
        }
        microphone.assign(played.size(), 0.0f);
        const size_t late = size_t(0.12 * rate);
        for (size_t n = late; n < played.size(); ++n)
            for (size_t k = 0; k < 400 && k + late <= n; k += 7)
                microphone[n] += 0.5f * float(std::exp(-double(k) / 80)) * played[n - late - k];
        for (float &sample : microphone)
            sample += noise(random) * 0.1f;
    }
};

void feed(EchoCanceller &canceller, const Sound &sound, std::vector<float> &piece)
{
    constexpr size_t size = 800;
    for (size_t at = 0; at < sound.played.size(); at += size) {
        const size_t count = std::min(size, sound.played.size() - at);
        canceller.addPlayed(std::span(sound.played).subspan(at, count));
        piece.assign(sound.microphone.begin() + long(at), sound.microphone.begin() + long(at + count));
        canceller.cancel(piece);
    }
}

void cancelWhileMusicPlays(benchmark::State &state)
{
    const Sound sound;
    EchoCanceller canceller(rate);
    std::vector<float> piece;
    piece.reserve(800);
    // Ten seconds first, so that what is measured is the canceller at work, the delay found.
    feed(canceller, sound, piece);
    if (!canceller.delaySeconds()) {
        state.SkipWithError("the delay was not found");
        return;
    }
    for (auto _ : state) {
        feed(canceller, sound, piece);
        benchmark::DoNotOptimize(piece.data());
    }
    state.counters["core%"] = benchmark::Counter(10.0 / 100.0 * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}

BENCHMARK(cancelWhileMusicPlays)->Unit(benchmark::kMillisecond);
