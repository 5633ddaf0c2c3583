// A search over 100,000 slides (1,000 decks of 100) should take under 30 ms; with the "fan-out"
// deck (one 250 MiB slide part named by nine slides) indexed as a pass reads it, the 95th
// percentile of searches over the whole library too.
#include "DeckIndexer.h"
#include "FolivoBenchSupport.h"
#include "SearchIndex.h"

#include "../Tests/FolivoTests/TestDeck.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

const QStringList vocabulary = {
    QStringLiteral("revenue"), QStringLiteral("growth"), QStringLiteral("pipeline"), QStringLiteral("quarterly"),
    QStringLiteral("customer"), QStringLiteral("roadmap"), QStringLiteral("hiring"), QStringLiteral("budget"),
    QStringLiteral("Café"), QStringLiteral("launch"), QStringLiteral("market"), QStringLiteral("strategy"),
    QStringLiteral("platform"), QStringLiteral("retention"), QStringLiteral("forecast"), QStringLiteral("partners"),
};

QString sentence(std::mt19937 &random, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(vocabulary[int(random() % vocabulary.size())] + QString::number(random() % 50));
    return out.join(u' ');
}

std::vector<DeckRecord> decks100k()
{
    std::mt19937 random(7);
    std::vector<DeckRecord> decks;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int d = 0; d < 1000; ++d) {
        DeckRecord deck;
        deck.path = QStringLiteral("/home/ann/Documents/Deck %1.pptx").arg(d);
        deck.id = DeckRecord::idFor(deck.path);
        deck.kind = DeckKind::powerpoint;
        deck.modified = now.addDays(-d);
        for (int s = 1; s <= 100; ++s)
            deck.slides.push_back({s, sentence(random, 5), sentence(random, 30), sentence(random, 20), {}, false, false});
        decks.push_back(std::move(deck));
    }
    return decks;
}

const SearchIndex &index100k()
{
    static const SearchIndex index(decks100k());
    return index;
}

void searchOneWord(benchmark::State &state)
{
    const SearchIndex &index = index100k();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state)
        benchmark::DoNotOptimize(index.search(QStringLiteral("pipeline17"), std::nullopt, 400, now));
}
BENCHMARK(searchOneWord)->Unit(benchmark::kMillisecond)->ComputeStatistics("p95", [](const std::vector<double> &v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted[size_t(double(sorted.size() - 1) * 0.95)];
})->Repetitions(20)->ReportAggregatesOnly(true);

void searchTwoWords(benchmark::State &state)
{
    const SearchIndex &index = index100k();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state)
        benchmark::DoNotOptimize(index.search(QStringLiteral("growth \"cafe3\""), std::nullopt, 400, now));
}
BENCHMARK(searchTwoWords)->Unit(benchmark::kMillisecond);

void searchWithFanOutDeck(benchmark::State &state)
{
    folivoBenchApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fan-out.pptx"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(fanOutDeck(250LL * 1024 * 1024, 9));
    }
    std::vector<DeckRecord> decks = decks100k();
    DeckRecord fanOut;
    fanOut.path = path;
    fanOut.id = DeckRecord::idFor(path);
    fanOut.kind = DeckKind::powerpoint;
    fanOut.modified = QDateTime::currentDateTimeUtc();
    fanOut.slides = DeckIndexer::readWithoutRendering(DeckKind::powerpoint, path, dir.filePath(QStringLiteral("thumbs"))).slides;
    qsizetype text = 0;
    for (const SlideRecord &slide : fanOut.slides)
        text += slide.title.size() + slide.body.size() + slide.notes.size();
    decks.push_back(std::move(fanOut));
    const SearchIndex index(decks);
    // Words of the fan-out deck, of the other decks, of both, and of none.
    const QStringList queries{QStringLiteral("revenue"), QStringLiteral("region quarter"), QStringLiteral("pipeline17"),
                              QStringLiteral("growth \"cafe3\""), QStringLiteral("every"), QStringLiteral("zebra"),
                              QStringLiteral("rev"), QStringLiteral("grew roadmap")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Wall time, and the thread's own processor time, which a busy machine does not stretch.
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<std::vector<double>> byQuery(size_t(queries.size()));
    const auto threadMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        for (qsizetype q = 0; q < queries.size(); ++q) {
            QElapsedTimer clock;
            clock.start();
            const double cpu = threadMs();
            benchmark::DoNotOptimize(index.search(queries[q], std::nullopt, 400, now));
            cpuTimes.push_back(threadMs() - cpu);
            byQuery[size_t(q)].push_back(cpuTimes.back());
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    const auto p95 = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[size_t(double(values.size() - 1) * 0.95)];
    };
    for (qsizetype q = 0; q < queries.size(); ++q)
        std::printf("%-16s p95 %.1f ms of processor time\n", qPrintable(queries[q]), p95(byQuery[size_t(q)]));
    std::printf("load average %s\n", qPrintable(loadAverage()));
    state.counters["p95 ms"] = p95(times);
    state.counters["cpu p95 ms"] = p95(cpuTimes);
    state.counters["max ms"] = *std::max_element(times.cbegin(), times.cend());
    state.counters["fan-out text KiB"] = double(text) * 2 / 1024;
}
BENCHMARK(searchWithFanOutDeck)->Unit(benchmark::kMillisecond)->Iterations(25);

} // namespace
