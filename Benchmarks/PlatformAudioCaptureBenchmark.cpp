// What listening costs: a recording of the default input through the sound server, its frames
// copied into a ring as a listener does, measured as the share of one core the whole process
// uses over a stretch of real time (QUILLO_CAPTURE_SECONDS, 10 s by default; 60 for the full
// minute). Needs a sound server: run it inside scripts/with-test-session, or on a desktop with a
// microphone for room noise.

#include "PulseAudioSystem.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <chrono>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_CaptureDefaultInput(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    PulseAudioSystem audio({});
    if (!audio.unavailableReason().isEmpty() || audio.snapshot().defaultSource.isEmpty()) {
        state.SkipWithError("no sound server with a default input");
        return;
    }
    const double seconds = qEnvironmentVariableIntValue("QUILLO_CAPTURE_SECONDS") > 0
        ? qEnvironmentVariableIntValue("QUILLO_CAPTURE_SECONDS")
        : 10.0;

    static std::array<float, 1 << 16> ring{};
    std::atomic<size_t> written{0};
    for (auto _ : state) {
        auto capture = audio.capture({audio.snapshot().defaultSource, 0, 1, 4096}, [&](std::span<const float> frames) {
            size_t at = written.load(std::memory_order_relaxed);
            for (float sample : frames)
                ring[at++ % ring.size()] = sample;
            written.store(at, std::memory_order_relaxed);
        });
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_one_core"] = 100.0 * (cpuSeconds() - cpuBefore) / wall;
        state.counters["samples_per_second"] = double(written.load()) / wall;
    }
}
BENCHMARK(BM_CaptureDefaultInput)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}
