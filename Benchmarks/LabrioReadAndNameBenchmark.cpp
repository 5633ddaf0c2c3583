// Reading and naming one 1920×1080 text-rich screenshot on one core (OMP_THREAD_LIMIT=1, set
// before Tesseract's OpenMP runtime starts), in a light theme and in a dark one with a white
// heading on a blue banner. Goal: p50 under 0.6 s and p95 under 1.2 s for each.
//
// Both ways of reading light text are measured: the reader's own (each region turned
// dark-on-light from its background tone, one pass) and Tesseract's second pass over inverted
// copies of its unsure lines.
#include "../Tests/LabrioTests/ShotPictures.h"
#include "Namer.h"
#include "TesseractTextRecognizer.h"
#include "TextReader.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
using LightText = TesseractTextRecognizer::LightText;

void readAndName(benchmark::State &state, const QImage &shot, LightText lightText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Screenshot from 2026-12-17 08-00-00.png"));
    shot.save(path, "png");
    const auto engine = TesseractTextRecognizer::makeEngine({QStringLiteral("eng")}, lightText);
    NamingOptions options;
    options.includeApp = false;
    TextReader::lines(path, *engine); // loads the model once, as a worker does
    bool named = true;
    for (auto _ : state) {
        const TextReader::Result text = TextReader::lines(path, *engine);
        const auto name = Namer::suggest(text.lines, std::nullopt, QDateTime::currentDateTime(), options);
        named = named && name && name->name == QLatin1String("quarterly-budget-review");
        benchmark::DoNotOptimize(name);
    }
    // Tesseract's own pass may not find the heading; its time is measured all the same.
    state.counters["named"] = named ? 1 : 0;
}

double percentile(const std::vector<double> &values, double p)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

void configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p50", [](const std::vector<double> &v) { return percentile(v, 0.5); })
        ->ComputeStatistics("p95", [](const std::vector<double> &v) { return percentile(v, 0.95); });
}

void light(benchmark::State &state)
{
    readAndName(state, ShotPictures::windowShot(), LightText::EvenTone);
}
void dark(benchmark::State &state)
{
    readAndName(state, ShotPictures::darkWindowShot(), LightText::EvenTone);
}
void lightTesseractSecondPass(benchmark::State &state)
{
    readAndName(state, ShotPictures::windowShot(), LightText::SecondPass);
}
void darkTesseractSecondPass(benchmark::State &state)
{
    readAndName(state, ShotPictures::darkWindowShot(), LightText::SecondPass);
}
BENCHMARK(light)->Apply(configure);
BENCHMARK(dark)->Apply(configure);
BENCHMARK(lightTesseractSecondPass)->Apply(configure);
BENCHMARK(darkTesseractSecondPass)->Apply(configure);
}

int main(int argc, char **argv)
{
    // OpenMP reads its limit when the library loads, so the program starts itself again with it.
    if (const char *limit = std::getenv("OMP_THREAD_LIMIT"); !limit || std::strcmp(limit, "1") != 0) {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        ::execv("/proc/self/exe", argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
