// The scan of a folder of 10,000 loose files under 50 rules (goal: under 100 ms), clean plus undo
// of 10,000 files, a burst of 1,000 new files in a watched folder (goal: one rescan), and the GUI
// thread's longest stall while the worker cleans and undoes 10,000 files or cleans 200 MB across
// file systems (goal: under 50 ms each).
#include "DesktopCleaner.h"
#include "FreedesktopTrash.h"
#include "GuiStall.h"
#include "InotifyFolderWatcher.h"
#include "JsonSettingsStore.h"
#include "Paths.h"
#include "Platform.h"
#include "RuleStore.h"
#include "SystemClock.h"
#include "SystemInfo.h"
#include "TimerScheduler.h"
#include "XdgAppCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "TabuloScanBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A sorter on a Desktop of its own, with the Linux backends.
struct Bench
{
    QTemporaryDir dir;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<JsonSettingsStore> defaults;
    std::unique_ptr<RuleStore> rules;
    std::unique_ptr<DesktopCleaner> cleaner;

    // Throughput is measured with the work inline; the stalls with the worker on its thread.
    explicit Bench(int ruleCount, CleanerWorker::Mode mode = CleanerWorker::Mode::Inline)
    {
        application();
        // The XDG folders of a user whose home is the temporary folder.
        qputenv("HOME", QFile::encodeName(dir.path() + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
        Platform::Services services;
        services.clock = std::make_unique<SystemClock>();
        services.scheduler = std::make_unique<TimerScheduler>();
        services.systemInfo = std::make_unique<LinuxSystemInfo>();
        services.paths = std::make_unique<XdgPaths>();
        services.settings = std::make_unique<JsonSettingsStores>(dir.path() + QStringLiteral("/config"));
        services.folderWatcher = std::make_unique<InotifyFolderWatcher>();
        services.trash = std::make_unique<FreedesktopTrash>();
        services.appCatalog = std::make_unique<XdgAppCatalog>();
        platform = std::make_unique<Platform>(std::move(services));
        QDir().mkpath(desktop());
        defaults = std::make_unique<JsonSettingsStore>(dir.path() + QStringLiteral("/config/tabulo.json"));
        rules = std::make_unique<RuleStore>(dir.path() + QStringLiteral("/data/Tabulo"), platform->paths());
        QList<SortRule> list = rules->rules();
        for (int i = list.size(); i < ruleCount; ++i)
            list << SortRule{QUuid::createUuid(), QStringLiteral("Rule %1").arg(i), QStringLiteral("folder"), std::nullopt,
                             {QStringLiteral("x%1a").arg(i), QStringLiteral("x%1b").arg(i), QStringLiteral("x%1c").arg(i)}};
        rules->setRules(list);
        cleaner = std::make_unique<DesktopCleaner>(*rules, desktop(), *defaults, dir.path() + QStringLiteral("/data/Tabulo"),
                                                   *platform, QStringList{}, mode);
    }
    QString desktop() const { return dir.path() + QStringLiteral("/home/Desktop"); }

    // Every tenth file of each of ten kinds; with `sortedOnly` every kind has a rule.
    void makeFiles(int count, const QString &prefix, bool sortedOnly = false)
    {
        static const char *mixed[] = {"png", "pdf", "jpg", "txt", "mp3", "x7a", "x31c", "dmg", "docx", "zip"};
        static const char *sorted[] = {"png", "pdf", "jpg", "txt", "gif", "md", "csv", "dmg", "docx", "heic"};
        const char *const *extensions = sortedOnly ? sorted : mixed;
        for (int i = 0; i < count; ++i) {
            const QByteArray path = QFile::encodeName(desktop() + QLatin1Char('/') + prefix + QString::number(i))
                + '.' + extensions[i % 10];
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::close(fd);
        }
    }
};

void TabuloScan10kFiles50Rules(benchmark::State &state)
{
    Bench bench(50);
    bench.makeFiles(10000, QStringLiteral("file-"));
    for (auto _ : state) {
        bench.cleaner->rescan();
        benchmark::DoNotOptimize(bench.cleaner->scan().total());
    }
    state.counters["files"] = 10000;
    state.counters["sorted"] = bench.cleaner->scan().total();
}
BENCHMARK(TabuloScan10kFiles50Rules)->Unit(benchmark::kMillisecond);

void TabuloCleanAndUndo10kFiles(benchmark::State &state)
{
    Bench bench(3);
    bench.makeFiles(10000, QStringLiteral("file-"), true);
    int moved = 0;
    for (auto _ : state) {
        bench.cleaner->clean();
        moved = bench.cleaner->status().moved;
        bench.cleaner->undo();
        if (moved == 0 || bench.cleaner->status() != DesktopCleaner::Status::undone(moved, 0)) {
            state.SkipWithError("undo did not restore every moved file");
            break;
        }
    }
    state.counters["moved"] = moved;
}
BENCHMARK(TabuloCleanAndUndo10kFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void TabuloBurstOf1000Files(benchmark::State &state)
{
    Bench bench(3);
    bench.cleaner->rescan();
    int rescans = 0;
    QElapsedTimer sinceBurst;
    qint64 latency = 0;
    QObject::connect(bench.cleaner.get(), &DesktopCleaner::changed, [&] {
        ++rescans;
        latency = sinceBurst.elapsed();
    });
    int burst = 0;
    for (auto _ : state) {
        rescans = 0;
        bench.makeFiles(1000, QStringLiteral("burst-%1-").arg(burst++));
        sinceBurst.start();
        // The debounced rescan comes 0.4 s after the last event; wait well past it.
        while (sinceBurst.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (rescans != 1)
            state.SkipWithError("a burst did not give exactly one rescan");
    }
    state.counters["rescans_per_burst"] = rescans;
    state.counters["rescan_after_ms"] = double(latency);
}
BENCHMARK(TabuloBurstOf1000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the GUI thread while the worker cleans

// The longest time the GUI thread went without turning its event loop, from the call of
// `operation` until its result is back and shown: a 1 ms timer notes the gaps between its ticks.
double longestStallMs(DesktopCleaner &cleaner, const std::function<void()> &operation)
{
    GuiStallMeter meter;
    // Results of earlier work (the first scan, the record's load) are shown first.
    cleaner.waitForWorker();
    QCoreApplication::processEvents();
    QEventLoop loop;
    bool started = false;
    const QMetaObject::Connection done = QObject::connect(&cleaner, &DesktopCleaner::changed, &loop, [&] {
        if (started && !cleaner.isBusy())
            loop.quit();
    });
    meter.start();
    QTimer::singleShot(0, &loop, [&] {
        meter.note();
        started = true;
        operation();
    });
    loop.exec();
    meter.stop(); // the hand-back that ended the loop
    QObject::disconnect(done);
    return meter.longestMs();
}

// The same measure with nothing to do for half a minute, about as long as the clean of 10,000
// files: what the machine's load alone costs the GUI thread (a busy machine can leave any thread
// waiting for a core).
void TabuloGuiStallIdleBaseline(benchmark::State &state)
{
    Bench bench(3, CleanerWorker::Mode::Thread);
    double idle = 0;
    for (auto _ : state) {
        idle = std::max(idle, longestStallMs(*bench.cleaner, [&] {
            // Idle, then the end an operation would announce.
            QTimer::singleShot(30000, bench.cleaner.get(), [&] { Q_EMIT bench.cleaner->changed(); });
        }));
    }
    state.counters["idle_longest_stall_ms"] = idle;
}
BENCHMARK(TabuloGuiStallIdleBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

void TabuloGuiStallCleanAndUndo10kFiles(benchmark::State &state)
{
    Bench bench(3, CleanerWorker::Mode::Thread);
    bench.makeFiles(10000, QStringLiteral("file-"), true);
    double clean = 0;
    double undo = 0;
    for (auto _ : state) {
        clean = std::max(clean, longestStallMs(*bench.cleaner, [&] { bench.cleaner->clean(); }));
        const int moved = bench.cleaner->status().moved;
        undo = std::max(undo, longestStallMs(*bench.cleaner, [&] { bench.cleaner->undo(); }));
        if (moved == 0 || bench.cleaner->status() != DesktopCleaner::Status::undone(moved, 0)) {
            state.SkipWithError("undo did not restore every moved file");
            break;
        }
        state.counters["moved"] = moved;
    }
    state.counters["clean_longest_stall_ms"] = clean;
    state.counters["undo_longest_stall_ms"] = undo;
}
BENCHMARK(TabuloGuiStallCleanAndUndo10kFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

void TabuloGuiStallClean200MBAcrossFileSystems(benchmark::State &state)
{
    // /dev/shm is a tmpfs; the Desktop is on the build disk.
    QTemporaryDir other(QStringLiteral("/dev/shm/tabulo-bench-XXXXXX"));
    Bench bench(3, CleanerWorker::Mode::Thread);
    struct stat a {}, b {};
    if (!other.isValid() || ::stat(QFile::encodeName(bench.desktop()).constData(), &a) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev) {
        state.SkipWithError("no second file system (/dev/shm) on this machine");
        return;
    }
    QList<SortRule> list = bench.rules->rules();
    list[0].customDestination = other.path() + QStringLiteral("/Images");
    bench.rules->setRules(list);
    const QByteArray chunk(1 << 20, 'p');
    double clean = 0;
    double undo = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 20; ++i) {
            QFile file(bench.desktop() + QStringLiteral("/picture-%1.png").arg(i));
            file.open(QIODevice::WriteOnly);
            for (int mb = 0; mb < 10; ++mb)
                file.write(chunk);
        }
        state.ResumeTiming();
        clean = std::max(clean, longestStallMs(*bench.cleaner, [&] { bench.cleaner->clean(); }));
        const int moved = bench.cleaner->status().moved;
        undo = std::max(undo, longestStallMs(*bench.cleaner, [&] { bench.cleaner->undo(); }));
        if (moved != 20 || bench.cleaner->status() != DesktopCleaner::Status::undone(20, 0)) {
            state.SkipWithError(("the clean or its undo did not handle every file: moved "
                                 + std::to_string(moved) + ", restored " + std::to_string(bench.cleaner->status().restored))
                                    .c_str());
            break;
        }
        state.PauseTiming();
        QDir(bench.desktop()).removeRecursively();
        QDir().mkpath(bench.desktop());
        state.ResumeTiming();
    }
    state.counters["clean_longest_stall_ms"] = clean;
    state.counters["undo_longest_stall_ms"] = undo;
    state.counters["megabytes"] = 200;
}
BENCHMARK(TabuloGuiStallClean200MBAcrossFileSystems)->Unit(benchmark::kMillisecond)->Iterations(2);
}
