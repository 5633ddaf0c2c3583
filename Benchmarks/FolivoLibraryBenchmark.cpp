// The indexing pass over 1,000 small decks (copies of a PowerPoint and a PDF deck LibreOffice
// made), text in pictures off, the bridge's app not installed, one worker: at least 20 decks/s.
// Run under `taskset -c 0` for one core.
#include "FakePlatform.h"
#include "KeynoteBridge.h"
#include "SlideLibrary.h"

#include "../Tests/FolivoTests/TestDecks.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void indexThousandDecks(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    const TestDecks::Paths made = TestDecks::ensure();
    if (!made.ok()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    QTemporaryDir root;
    const QString decks = root.filePath(QStringLiteral("decks"));
    QDir().mkpath(decks);
    for (int i = 0; i < 500; ++i) {
        QFile::copy(made.pptx, decks + QStringLiteral("/deck%1.pptx").arg(i));
        QFile::copy(made.pdf, decks + QStringLiteral("/deck%1.pdf").arg(i));
    }
    int run = 0;
    for (auto _ : state) {
        FakePlatform platform;
        FakeSettingsStore defaults;
        defaults.setValue(SlideLibrary::foldersKey, QJsonArray{decks});
        defaults.setValue(SlideLibrary::didStartKey, true);
        defaults.setValue(SlideLibrary::readImageTextKey, false);
        const QString support = root.filePath(QStringLiteral("support%1").arg(run++));
        auto bridge = std::make_shared<KeynoteBridge>(platform.processes(), support + QStringLiteral("/Work"));
        bridge->installed = [] { return false; };
        SlideLibrary library(support, defaults, bridge, platform);
        library.scheduleRefresh(0.3);
        platform.fakeScheduler().advance(0.3);
        // Waits without spinning: the GUI thread shares the one core with the worker.
        QEventLoop loop;
        QObject::connect(&library, &SlideLibrary::changed, &loop, [&] {
            if (!library.running())
                loop.quit();
        });
        if (library.running())
            loop.exec();
        if (library.decks().size() != 1000)
            state.SkipWithError("not every deck was indexed");
    }
    state.counters["decks/s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(indexThousandDecks)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
