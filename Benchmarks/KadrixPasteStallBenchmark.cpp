// How long the GUI thread goes unanswered while Kadrix pastes a large screenshot: a 100 MB PNG (its
// bytes go to the clipboard as they are) and a 20 MB JPEG (decoded and encoded as PNG). A timer on
// the GUI thread ticks every millisecond; the longest gap between two ticks, from the shortcut to
// the clipboard put back, is `longest_gap_ms` (goal: none over 50 ms). `Inline` reads the picture
// on the GUI thread, as the paster did before its reads went to a worker, for comparison.
//
// `TimerAlone` is the same timer with nothing to do, for how much the machine's load alone delays it.
//
// The paster runs over the tests' clipboard, keys and workspace with a clipboard keeper that takes
// every hold at once, on the system clock and real timers. The pictures are made once, of noise so
// they do not shrink, in the temporary folder.
#include "FakeKeyEvents.h"
#include "FakePasteboard.h"
#include "FakeProcesses.h"
#include "FakeSettingsStore.h"
#include "FakeWorkspace.h"
#include "KeeperLink.h"
#include "Paster.h"
#include "SystemClock.h"
#include "TimerScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "KadrixPasteStallBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(36);
    for (int y = 0; y < height; ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), width);
    return image;
}

// The picture of the given kind, made on first use and kept between runs.
QString picture(const char *format)
{
    const bool png = qstrcmp(format, "PNG") == 0;
    const QString path = QDir::temp().filePath(png ? QStringLiteral("quillo-paste-bench-100mb.png")
                                                   : QStringLiteral("quillo-paste-bench-20mb.jpg"));
    if (QFileInfo(path).size() > 0)
        return path;
    if (png) {
        // 5,000 × 5,000 pixels of noise, stored: 100 MB.
        noise(5000, 5000).save(path, "PNG", 100);
    } else {
        // Noise in 24-bit colour at high quality: about 20 MB.
        noise(4550, 4550).convertToFormat(QImage::Format_RGB32).save(path, "JPEG", 92);
    }
    return path;
}

struct Stall
{
    double longestGapMs = 0;
    double elapsedMs = 0;
};

// Runs the event loop with a 1 ms timer from `begin` until `done` holds: the longest gap between two
// ticks, and the time it all took.
Stall measure(const std::function<void()> &begin, const std::function<bool(const QElapsedTimer &)> &done)
{
    QElapsedTimer sinceTick;
    QElapsedTimer whole;
    Stall stall;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stall.longestGapMs = std::max(stall.longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.start();
        if (done(whole))
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        whole.start();
        tick.start();
        begin();
    });
    loop.exec();
    stall.elapsedMs = double(whole.nsecsElapsed()) / 1e6;
    return stall;
}

void paste(benchmark::State &state, const char *format, Worker::Mode mode)
{
    application();
    const QString path = picture(format);
    FakePasteboard pasteboard;
    FakeKeyEvents keys;
    FakeWorkspace workspace;
    workspace.front = FrontApp{QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), 10};
    FakeSettingsStore store;
    SystemClock clock;
    TimerScheduler scheduler;
    FakeProcesses processes;
    KeeperLink keeper(processes, QStringLiteral("/opt/quillo/kadrix-keeper"));
    keeper.start();
    Paster paster(pasteboard, keys, workspace, store, clock, scheduler, Paster::defaultRestoreDelay, &keeper, mode);

    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        pasteboard.copyText(QStringLiteral("the user's copy"));
        const int typedBefore = keys.postedPastes;
        // Done once the paste was typed and the user's copy is back.
        const Stall stall = measure([&] { paster.paste(path); }, [&](const QElapsedTimer &) {
            return keys.postedPastes > typedBefore && !paster.hasPendingRestore();
        });
        state.SetIterationTime(stall.elapsedMs / 1000.0);
        longest = std::max(longest, stall.longestGapMs);
        total += stall.elapsedMs;
        if (keys.postedPastes != typedBefore + 1)
            state.SkipWithError("the paste was not typed once");
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["paste_to_restore_ms"] = total / double(std::max<int64_t>(1, state.iterations()));
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}

// The same timer for three seconds with nothing to do: how far the machine's load alone delays it.
void BM_TimerAlone(benchmark::State &state)
{
    application();
    double longest = 0;
    for (auto _ : state) {
        const Stall stall = measure([] {}, [](const QElapsedTimer &whole) { return whole.elapsed() >= 3000; });
        state.SetIterationTime(stall.elapsedMs / 1000.0);
        longest = std::max(longest, stall.longestGapMs);
    }
    state.counters["longest_gap_ms"] = longest;
}

void BM_Png100MB(benchmark::State &state)
{
    paste(state, "PNG", Worker::Mode::Thread);
}
void BM_Jpeg20MB(benchmark::State &state)
{
    paste(state, "JPEG", Worker::Mode::Thread);
}
void BM_Png100MB_Inline(benchmark::State &state)
{
    paste(state, "PNG", Worker::Mode::Inline);
}
void BM_Jpeg20MB_Inline(benchmark::State &state)
{
    paste(state, "JPEG", Worker::Mode::Inline);
}

} // namespace

BENCHMARK(BM_TimerAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Png100MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Jpeg20MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Png100MB_Inline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Jpeg20MB_Inline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
