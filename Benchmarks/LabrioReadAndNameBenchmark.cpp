// Reading and naming one 1920×1080 text-rich screenshot on one core (OMP_THREAD_LIMIT=1, set
// before Tesseract's OpenMP runtime starts). Goal: p50 under 1 s.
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
void readAndName(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Screenshot from 2026-12-17 08-00-00.png"));
    ShotPictures::windowShot().save(path, "png");
    const auto engine = TesseractTextRecognizer::makeEngine();
    NamingOptions options;
    options.includeApp = false;
    TextReader::lines(path, *engine); // loads the model once, as a worker does
    for (auto _ : state) {
        const TextReader::Result text = TextReader::lines(path, *engine);
        const auto name = Namer::suggest(text.lines, std::nullopt, QDateTime::currentDateTime(), options);
        if (!name || name->name != QLatin1String("quarterly-budget-review"))
            state.SkipWithError("the shot was not named from its heading");
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(readAndName)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics(
    "p50", [](const std::vector<double> &v) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    });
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
