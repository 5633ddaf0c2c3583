// A search over 100,000 slides (1,000 decks of 100) should take under 30 ms.
#include "SearchIndex.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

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

const SearchIndex &index100k()
{
    static const SearchIndex index = [] {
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
        return SearchIndex(decks);
    }();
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

} // namespace
