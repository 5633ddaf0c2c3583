// A search over 100,000 slides (1,000 decks of 100) should take under 30 ms; with the "fan-out"
// deck (one 250 MiB slide part named by nine slides) indexed as a pass reads it, the 95th
// percentile of searches over the whole library too.
#include "DeckIndexer.h"
#include "FolivoBenchSupport.h"
#include "SearchIndex.h"
#include "Snippet.h"

#include "../Tests/FolivoTests/TestDeck.h"

#include <QElapsedTimer>
#include <QFile>
#include <QDir>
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

// Building the index of 100,000 slides: their texts folded and the runs of bytes each holds marked.
void buildIndex(benchmark::State &state)
{
    const std::vector<DeckRecord> decks = decks100k();
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchIndex(decks).rowCount());
}
BENCHMARK(buildIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// Percentiles of a set of times.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(double(values.size() - 1) * share)];
}

// Runs each query `rounds` times over the index and prints the wall and processor time of a
// search at p50 and p95: the processor time of every thread of the program, which a busy machine
// does not stretch, and the wall time, which it does.
void measureQueries(benchmark::State &state, const SearchIndex &index, const QStringList &queries)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<std::vector<double>> byQuery(size_t(queries.size()));
    const auto processMs = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        for (qsizetype q = 0; q < queries.size(); ++q) {
            QElapsedTimer clock;
            clock.start();
            const double cpu = processMs();
            benchmark::DoNotOptimize(index.search(queries[q], std::nullopt, 400, now));
            cpuTimes.push_back(processMs() - cpu);
            byQuery[size_t(q)].push_back(cpuTimes.back());
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    for (qsizetype q = 0; q < queries.size(); ++q)
        std::printf("  %-16s p95 %.2f ms of processor time\n", qPrintable(queries[q]), percentile(byQuery[size_t(q)], 0.95));
    std::printf("  %zu rows, %zu searches: wall p50 %.2f ms, p95 %.2f ms, max %.2f ms; processor p50 %.2f ms, p95 %.2f ms; "
                "load average %s\n",
                size_t(index.rowCount()), times.size(), percentile(times, 0.5), percentile(times, 0.95),
                percentile(times, 1.0), percentile(cpuTimes, 0.5), percentile(cpuTimes, 0.95), qPrintable(loadAverage()));
    std::fflush(stdout);
    state.counters["p50 ms"] = percentile(times, 0.5);
    state.counters["p95 ms"] = percentile(times, 0.95);
    state.counters["cpu p50 ms"] = percentile(cpuTimes, 0.5);
    state.counters["cpu p95 ms"] = percentile(cpuTimes, 0.95);
    state.counters["max ms"] = percentile(times, 1.0);
}

// The fan-out deck as a pass reads it.
DeckRecord fanOutRecord(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("fan-out.pptx"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(fanOutDeck(250LL * 1024 * 1024, 9));
    }
    DeckRecord fanOut;
    fanOut.path = path;
    fanOut.id = DeckRecord::idFor(path);
    fanOut.kind = DeckKind::powerpoint;
    fanOut.modified = QDateTime::currentDateTimeUtc();
    fanOut.slides = DeckIndexer::readWithoutRendering(DeckKind::powerpoint, path, dir.filePath(QStringLiteral("thumbs"))).slides;
    return fanOut;
}

qsizetype textOf(const DeckRecord &deck)
{
    qsizetype text = 0;
    for (const SlideRecord &slide : deck.slides)
        text += slide.title.size() + slide.body.size() + slide.notes.size() + slide.imageText.size();
    return text;
}

// Words of the fan-out deck, of the other decks, of both, and of none; short ones as typing
// gives them, a phrase, and words that start no word.
const QStringList libraryQueries{QStringLiteral("revenue"),    QStringLiteral("region quarter"), QStringLiteral("pipeline17"),
                                 QStringLiteral("growth \"cafe3\""), QStringLiteral("every"), QStringLiteral("zebra"),
                                 QStringLiteral("rev"),        QStringLiteral("r"),            QStringLiteral("grew roadmap"),
                                 QStringLiteral("enue"),       QStringLiteral("17"),           QStringLiteral("ipeline4")};

void searchWithFanOutDeck(benchmark::State &state)
{
    folivoBenchApplication();
    QTemporaryDir dir;
    std::vector<DeckRecord> decks = decks100k();
    decks.push_back(fanOutRecord(dir));
    state.counters["fan-out text KiB"] = double(textOf(decks.back())) * 2 / 1024;
    const SearchIndex index(decks);
    std::printf("1,000 decks of 100 slides and the fan-out deck:\n");
    measureQueries(state, index, libraryQueries);
}
BENCHMARK(searchWithFanOutDeck)->Unit(benchmark::kMillisecond)->Iterations(25);

// The 40 decks LibreOffice makes here (PowerPoint and PDF), read as a pass reads them, with the
// fan-out deck beside them.
void searchFortyDecksWithFanOutDeck(benchmark::State &state)
{
    folivoBenchApplication();
    QTemporaryDir root;
    if (fortyDecksOrSkip(state, root).empty())
        return;
    std::vector<DeckRecord> decks;
    const QDir folder(root.filePath(QStringLiteral("decks")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int age = 0;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        DeckRecord deck;
        deck.path = folder.filePath(name);
        deck.id = DeckRecord::idFor(deck.path);
        deck.kind = name.endsWith(QStringLiteral(".pdf")) ? DeckKind::pdf : DeckKind::powerpoint;
        deck.modified = now.addDays(-age++);
        const QString thumbs = root.filePath(QStringLiteral("thumbs/") + name);
        if (deck.kind == DeckKind::pdf)
            deck.slides = DeckIndexer::readPDF(deck.path, thumbs).value_or(std::vector<SlideRecord>());
        else
            deck.slides = DeckIndexer::readWithoutRendering(deck.kind, deck.path, thumbs).slides;
        decks.push_back(std::move(deck));
    }
    decks.push_back(fanOutRecord(root));
    const SearchIndex index(decks);
    std::printf("the 40 decks LibreOffice makes and the fan-out deck:\n");
    const QStringList queries{QStringLiteral("revenue"), QStringLiteral("region quarter"), QStringLiteral("churn"),
                              QStringLiteral("umsatz kunden"), QStringLiteral("marche"), QStringLiteral("every"),
                              QStringLiteral("zebra"), QStringLiteral("r"), QStringLiteral("\"deck 7 slide\"")};
    measureQueries(state, index, queries);
}
BENCHMARK(searchFortyDecksWithFanOutDeck)->Unit(benchmark::kMillisecond)->Iterations(25);

// The inspector's excerpts of the selected slide, drawn on the GUI thread, for a slide holding as
// much text as a slide keeps (64 Ki units), with the word near its end and with a word it lacks.
void excerptOfTheLongestSlide(benchmark::State &state)
{
    std::mt19937 random(3);
    QString text;
    while (text.size() < 64 * 1024 - 200)
        text += sentence(random, 12) + u'\n';
    text += QStringLiteral(" Straße roadmap zebra");
    const QStringList words = SearchIndex::tokens(state.range(0) ? QStringLiteral("zebra") : QStringLiteral("quokka"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Snippet::make(text, words, 240));
}
BENCHMARK(excerptOfTheLongestSlide)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(0);

} // namespace
