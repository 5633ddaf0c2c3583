// The screenshot store's scan of a folder of 5,000 files holding a few new screenshots, and
// refresh() of 20 entries, in place and after every file was renamed (goal for each: under 50 ms).
// The Linux backends for screenshots and settings; the folder events and the timer are the
// benchmark's own, so each step is timed alone.
#include "FolderWatcher.h"
#include "JsonSettingsStore.h"
#include "LinuxScreenshots.h"
#include "Paths.h"
#include "ScreenshotStore.h"
#include "SystemClock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "KadrixStoreBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Calls run only when the benchmark says so.
class ManualScheduler final : public Scheduler
{
public:
    ScheduledCall after(double, std::function<void()> work) override
    {
        auto state = std::make_shared<ScheduledCall::State>();
        m_calls.push_back({state, std::move(work)});
        return ScheduledCall(state);
    }
    // Runs the calls due now, not those they schedule.
    void runPending()
    {
        auto calls = std::exchange(m_calls, {});
        for (auto &[state, work] : calls) {
            if (!state->cancelled) {
                state->done = true;
                work();
            }
        }
    }

private:
    std::vector<std::pair<std::shared_ptr<ScheduledCall::State>, std::function<void()>>> m_calls;
};

class ManualWatcher final : public FolderWatcher
{
public:
    std::unique_ptr<FolderWatch> watch(const QString &, std::function<void()> onChange) override
    {
        m_onChange = std::move(onChange);
        return std::make_unique<FolderWatch>();
    }
    void fire() { m_onChange(); }

private:
    std::function<void()> m_onChange;
};

class BenchPaths final : public Paths
{
public:
    explicit BenchPaths(QString root) : m_root(std::move(root)) {}
    QString configHome() const override { return m_root + QStringLiteral("/config"); }
    QString dataHome() const override { return m_root + QStringLiteral("/data"); }
    QString userFolder(UserFolder) const override { return m_root + QStringLiteral("/home"); }

private:
    QString m_root;
};

QByteArray pngBytes()
{
    static const QByteArray bytes = [] {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    }();
    return bytes;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

struct Bench
{
    QTemporaryDir dir;
    QString shots;
    BenchPaths paths{dir.path()};
    std::unique_ptr<JsonSettingsStores> stores;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LinuxScreenshots> screenshots;
    SystemClock clock;
    ManualScheduler scheduler;
    ManualWatcher watcher;
    std::unique_ptr<ScreenshotStore> store;
    int made = 0;

    // 5,000 files: documents, pictures that are no screenshots, and screenshots older than the store.
    Bench()
    {
        application();
        shots = dir.filePath(QStringLiteral("home/Pictures/Screenshots"));
        QDir().mkpath(shots);
        stores = std::make_unique<JsonSettingsStores>(paths.configHome());
        stores->open(QStringLiteral("org.quillo.screenshots"))->setValue(QStringLiteral("Folders"), QJsonArray{shots});
        settings = stores->open(QStringLiteral("org.quillo.kadrix"));
        screenshots = std::make_unique<LinuxScreenshots>(*stores, paths, QStringLiteral("org.quillo"),
                                                         "user.org.quillo.labrio.original");
        for (int i = 0; i < 5000; ++i) {
            const QString name = i % 3 == 0 ? QStringLiteral("report-%1.pdf").arg(i)
                : i % 3 == 1              ? QStringLiteral("photo-%1.png").arg(i)
                                          : QStringLiteral("Screenshot from 2020-01-01 00-%1.png").arg(i);
            write(QDir(shots).filePath(name), i % 3 == 0 ? QByteArray("%PDF-1.4") : pngBytes());
        }
        QThread::msleep(1100); // every file now lies outside the store's one-second window
        store = std::make_unique<ScreenshotStore>(
            ScreenshotStore::Services{*screenshots, watcher, *settings, clock, scheduler},
            paths.dataHome() + QStringLiteral("/Kadrix"), paths.userFolder(Paths::UserFolder::Home),
            paths.dataHome() + QStringLiteral("/Trash"), 20, clock.now());
        store->start();
    }

    void newScreenshots(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const QString name = QStringLiteral("Screenshot from 2026-12-17 10-%1-%2.png")
                                     .arg(made / 60, 2, 10, QLatin1Char('0'))
                                     .arg(made % 60, 2, 10, QLatin1Char('0'));
            ++made;
            write(QDir(shots).filePath(name), pngBytes());
        }
    }
    // One folder event: the debounced scan, then the stability readings that take the files.
    void scanAndTake()
    {
        watcher.fire();
        scheduler.runPending(); // the scan
        for (int step = 0; step < 3 * made; ++step)
            scheduler.runPending();
    }
};

void BM_ScanOf5000FilesWithThreeNewScreenshots(benchmark::State &state)
{
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.newScreenshots(3);
        bench.watcher.fire();
        state.ResumeTiming();
        bench.scheduler.runPending(); // the scan: listing and tests of every file
        state.PauseTiming();
        for (int step = 0; step < 8; ++step)
            bench.scheduler.runPending();
        state.ResumeTiming();
    }
    state.counters["entries"] = bench.store->count();
}
BENCHMARK(BM_ScanOf5000FilesWithThreeNewScreenshots)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RefreshOf20EntriesInPlace(benchmark::State &state)
{
    Bench bench;
    bench.newScreenshots(20);
    bench.scanAndTake();
    for (auto _ : state)
        bench.store->refresh();
    state.counters["entries"] = bench.store->count();
}
BENCHMARK(BM_RefreshOf20EntriesInPlace)->Unit(benchmark::kMillisecond);

void BM_RefreshOf20EntriesAllRenamed(benchmark::State &state)
{
    Bench bench;
    bench.newScreenshots(20);
    bench.scanAndTake();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const ShotEntry &entry : bench.store->entries())
            QFile::rename(entry.path, QDir(bench.shots).filePath(QStringLiteral("renamed-%1-%2.png").arg(round).arg(entry.fileName())));
        ++round;
        state.ResumeTiming();
        bench.store->refresh(); // one listing of the 5,000 files finds all twenty
    }
    state.counters["entries"] = bench.store->count();
}
BENCHMARK(BM_RefreshOf20EntriesAllRenamed)->Unit(benchmark::kMillisecond)->Iterations(10);
}
