// The metering path of one 0.1 s tick: 4800 mono microphone samples accumulated, two playback
// streams of the call app of 9600 stereo samples each mixed and the mix accumulated, one take of each, one feed of the meter with the echo gate full (300 ratios) and
// both sides talking, so the gate sorts on every tick. Real time is 0.1 s per iteration. Then the
// history of 500 calls loaded and saved.
#include "CallHistory.h"
#include "LevelSources.h"
#include "PlaybackMix.h"
#include "TalkMeter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

static void MeterTick(benchmark::State &state)
{
    std::vector<float> mic(4800), call(9600);
    for (size_t i = 0; i < call.size(); ++i) {
        call[i] = 0.1f * std::sin(float(i) * 0.05f);
        if (i < mic.size())
            mic[i] = 0.2f * std::sin(float(i) * 0.07f);
    }
    LevelAccumulator micLevels, callLevels;
    PlaybackMix mix(2, 2048, [&](std::span<const float> mixed) { callLevels.add(mixed); });
    const quint64 voices = mix.join();
    const quint64 chimes = mix.join();
    TalkMeter meter;
    for (int i = 0; i < 40; ++i)
        meter.feed({0, 0});
    for (int i = 0; i < 300; ++i)
        meter.echo.learn(0.01f * float(i % 17), 0.1f);
    int tick = 0;
    for (auto _ : state) {
        micLevels.add(mic);
        mix.add(voices, call);
        mix.add(chimes, call);
        // Loud turns keep both detectors hearing voice, so the gate sorts every tick.
        const float boost = 1.0f + float(++tick % 50);
        meter.feed({micLevels.take() * boost, callLevels.take() * boost});
        benchmark::DoNotOptimize(meter.tally);
    }
    state.counters["x_real_time"] = benchmark::Counter(0.1 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MeterTick);

static QList<CallRecord> fiveHundred()
{
    QList<CallRecord> records;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 500; ++i)
        records.append(CallRecord{QUuid::createUuid(), QStringLiteral("Zoom"), start.addSecs(-i * 3600),
                                  TalkMeter::Tally{600, 1200, 40, 1900, 3, 95, -18}});
    return records;
}

static void HistorySave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<CallRecord> records = fiveHundred();
    for (auto _ : state) {
        CallHistoryFile file(dir.filePath(QStringLiteral("calls.json")));
        file.clear();
        QList<CallRecord> merged;
        benchmark::DoNotOptimize(file.append(records, merged));
    }
}
BENCHMARK(HistorySave)->Unit(benchmark::kMillisecond);

static void HistoryLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    CallHistoryFile file(dir.filePath(QStringLiteral("calls.json")));
    QList<CallRecord> merged;
    file.append(fiveHundred(), merged);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.load());
}
BENCHMARK(HistoryLoad)->Unit(benchmark::kMillisecond);
