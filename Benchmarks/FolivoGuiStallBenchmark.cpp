// The longest time the GUI thread does not answer while Folivo works: a 1 ms timer on the GUI
// thread notes the largest gap between its ticks. Goal: none over 50 ms.
// - idle for five seconds, and beside one busy thread of ours for ten: what the machine's load
//   alone costs the GUI thread;
// - the library starting over a store of 5,000 decks (25 slides each): the time the constructor
//   holds the GUI thread (the tray icon waits that long), the longest stall until the store is
//   loaded and indexed, and how long that takes;
// - a pass over 1,000 small decks with fakes (text only, many index publications);
// - the whole pass over the 40 decks LibreOffice makes here, with LibreOffice and Tesseract.
// Prints the load average: on a busy machine any thread may wait for a core.
#include "FakePlatform.h"
#include "FolivoBenchSupport.h"
#include "GuiStall.h"
#include "KeynoteBridge.h"
#include "OfficeBridge.h"
#include "Processes.h"
#include "SearchIndex.h"
#include "SlideLibrary.h"
#include "SystemClock.h"
#include "TesseractTextRecognizer.h"
#include "TimerScheduler.h"

#include "../Tests/FolivoTests/TestDecks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// The time this thread has waited for a core since it began, from the kernel's scheduler
// statistics; 0 where they are not kept.
qint64 runDelayNs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

// The GUI-stall meter, measuring from the moment it is made. On a machine busier than its cores
// a stall is partly the GUI thread waiting for a core, which no change of ours can shorten: beside
// the longest stall, the meter notes the longest one less that wait, the time the thread was
// held by work of its own (running, or blocked in a call such as a file's sync).
struct StallMeter : GuiStallMeter
{
    StallMeter()
    {
        m_ownTick.setTimerType(Qt::PreciseTimer);
        m_ownTick.setInterval(1);
        QObject::connect(&m_ownTick, &QTimer::timeout, [this] { noteOwn(); });
        m_clock.start();
        m_lastDelay = runDelayNs();
        m_ownTick.start();
        start();
    }
    void note()
    {
        GuiStallMeter::note();
        noteOwn();
    }
    double longestOwnMs() const { return double(m_longestOwn) / 1e6; }

private:
    void noteOwn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 delay = runDelayNs();
        m_longestOwn = std::max(m_longestOwn, (now - m_last) - (delay - m_lastDelay));
        m_last = now;
        m_lastDelay = delay;
    }
    QTimer m_ownTick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastDelay = 0;
    qint64 m_longestOwn = 0;
};

// Turns the event loop until `done` holds, looking after every change of the library.
void runUntil(SlideLibrary &library, const std::function<bool()> &done)
{
    if (done())
        return;
    QEventLoop loop;
    QObject::connect(&library, &SlideLibrary::changed, &loop, [&] {
        if (done())
            loop.quit();
    });
    loop.exec();
}

void FolivoGuiStallIdleBaseline(benchmark::State &state)
{
    folivoBenchApplication();
    double longest = 0;
    double own = 0;
    for (auto _ : state) {
        StallMeter meter;
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        meter.note();
        longest = std::max(longest, meter.longestMs());
        own = std::max(own, meter.longestOwnMs());
    }
    std::printf("idle: longest stall %.1f ms (%.1f ms not waiting for a core); load average %s\n", longest, own, qPrintable(loadAverage()));
    state.counters["longest stall ms"] = longest;
    state.counters["longest own stall ms"] = own;
}
BENCHMARK(FolivoGuiStallIdleBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same with one thread of ours counting for ten seconds beside the GUI thread, about as long
// as the start over 5,000 decks keeps the worker busy: what a busy core of our own costs the GUI
// thread on this machine, with nothing on the GUI thread to do.
void FolivoGuiStallBusyWorkerBaseline(benchmark::State &state)
{
    folivoBenchApplication();
    double longest = 0;
    double own = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::thread busy([&] {
            volatile quint64 count = 0;
            while (!stop.load(std::memory_order_relaxed))
                count = count + 1;
        });
        StallMeter meter;
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        meter.note();
        stop = true;
        busy.join();
        longest = std::max(longest, meter.longestMs());
        own = std::max(own, meter.longestOwnMs());
    }
    std::printf("one busy worker: longest stall %.1f ms (%.1f ms not waiting for a core); load average %s\n", longest, own, qPrintable(loadAverage()));
    state.counters["longest stall ms"] = longest;
    state.counters["longest own stall ms"] = own;
}
BENCHMARK(FolivoGuiStallBusyWorkerBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A store of `count` decks of 25 slides of words, as passes leave it.
void writeStore(const QString &support, int count)
{
    static const QStringList words{QStringLiteral("revenue"), QStringLiteral("pipeline"), QStringLiteral("roadmap"),
                                   QStringLiteral("Umsatz"),  QStringLiteral("marché"),   QStringLiteral("hiring"),
                                   QStringLiteral("forecast"), QStringLiteral("latency"), QStringLiteral("ロードマップ")};
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (int d = 0; d < count; ++d) {
        DeckRecord deck;
        deck.path = QStringLiteral("/home/ann/Documents/Talks/Deck %1.pptx").arg(d);
        deck.id = DeckRecord::idFor(deck.path);
        deck.kind = DeckKind::powerpoint;
        deck.modified = when.addSecs(d);
        deck.size = 100'000 + d;
        deck.quality = DeckQuality::full;
        for (int s = 1; s <= 25; ++s) {
            QStringList body;
            for (int w = 0; w < 40; ++w)
                body << words[(d * 7 + s * 3 + w) % words.size()] + QString::number((d + w) % 97);
            deck.slides.push_back({s, QStringLiteral("Deck %1 slide %2").arg(d).arg(s), body.join(u' '),
                                   QStringLiteral("Say %1").arg(words[s % words.size()]), {}, false, true});
        }
        const QString folder = support + QStringLiteral("/Decks/") + deck.id;
        QDir().mkpath(folder);
        QSaveFile file(folder + QStringLiteral("/deck.json"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(deck.toJsonBytes());
            file.commit();
        }
    }
}

void FolivoGuiStallStartOver5000Decks(benchmark::State &state)
{
    folivoBenchApplication();
    QTemporaryDir root;
    const QString support = root.filePath(QStringLiteral("support"));
    writeStore(support, 5000);
    double longest = 0;
    double own = 0;
    double made = 0;
    double loaded = 0;
    for (auto _ : state) {
        FakePlatform platform;
        FakeSettingsStore defaults;
        defaults.setValue(SlideLibrary::foldersKey, QJsonArray{root.filePath(QStringLiteral("none"))});
        auto bridge = std::make_shared<KeynoteBridge>(platform.processes(), support + QStringLiteral("/Work"));
        bridge->installed = [] { return false; };
        QElapsedTimer clock;
        clock.start();
        SlideLibrary library(support, defaults, bridge, platform);
        made = std::max(made, double(clock.nsecsElapsed()) / 1e6);
        StallMeter meter;
        runUntil(library, [&] { return !library.loading(); });
        meter.note();
        loaded = std::max(loaded, double(clock.nsecsElapsed()) / 1e6);
        longest = std::max({longest, meter.longestMs(), made});
        own = std::max({own, meter.longestOwnMs(), made});
        if (library.decks().size() != 5000 || library.index()->rowCount() != 5000 * 25)
            state.SkipWithError("the store was not loaded whole");
    }
    std::printf("start over 5,000 decks: the library made in %.1f ms on the GUI thread, loaded and indexed after %.0f ms, "
                "longest stall %.1f ms (%.1f ms not waiting for a core); load average %s\n",
                made, loaded, longest, own, qPrintable(loadAverage()));
    state.counters["made ms"] = made;
    state.counters["loaded ms"] = loaded;
    state.counters["longest stall ms"] = longest;
    state.counters["longest own stall ms"] = own;
}
BENCHMARK(FolivoGuiStallStartOver5000Decks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void FolivoGuiStallPassOver1000Decks(benchmark::State &state)
{
    folivoBenchApplication();
    QTemporaryDir root;
    const QString decks = root.filePath(QStringLiteral("decks"));
    if (!TestDecks::writeCopies(decks, 500)) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    double longest = 0;
    double own = 0;
    int run = 0;
    for (auto _ : state) {
        Platform::Services services = FakePlatform::fakeServices();
        services.clock = std::make_unique<SystemClock>();
        services.scheduler = std::make_unique<TimerScheduler>();
        Platform platform(std::move(services));
        FakeSettingsStore defaults;
        defaults.setValue(SlideLibrary::foldersKey, QJsonArray{decks});
        defaults.setValue(SlideLibrary::didStartKey, true);
        defaults.setValue(SlideLibrary::readImageTextKey, false);
        const QString support = root.filePath(QStringLiteral("support%1").arg(run++));
        auto bridge = std::make_shared<KeynoteBridge>(platform.processes(), support + QStringLiteral("/Work"));
        bridge->installed = [] { return false; };
        SlideLibrary library(support, defaults, bridge, platform);
        StallMeter meter;
        library.scheduleRefresh(0);
        QElapsedTimer clock;
        clock.start();
        runUntil(library, [&] { return clock.elapsed() > 100 && !library.running(); });
        meter.note();
        longest = std::max(longest, meter.longestMs());
        own = std::max(own, meter.longestOwnMs());
        if (library.decks().size() != 1000)
            state.SkipWithError("not every deck was indexed");
    }
    std::printf("pass over 1,000 decks (text): longest stall %.1f ms (%.1f ms not waiting for a core); load average %s\n", longest, own, qPrintable(loadAverage()));
    state.counters["longest stall ms"] = longest;
    state.counters["longest own stall ms"] = own;
}
BENCHMARK(FolivoGuiStallPassOver1000Decks)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void FolivoGuiStallWholePassOverFortyDecks(benchmark::State &state)
{
    folivoBenchApplication();
    QTemporaryDir root;
    const QString decks = root.filePath(QStringLiteral("decks"));
    if (fortyDecksOrSkip(state, root).empty())
        return;
    PosixProcesses processes;
    double longest = 0;
    double own = 0;
    double pass = 0;
    for (auto _ : state) {
        Platform::Services services = FakePlatform::fakeServices();
        services.clock = std::make_unique<SystemClock>();
        services.scheduler = std::make_unique<TimerScheduler>();
        services.textRecognizer = std::make_unique<TesseractTextRecognizer>();
        Platform platform(std::move(services));
        FakeSettingsStore defaults;
        defaults.setValue(SlideLibrary::foldersKey, QJsonArray{decks});
        defaults.setValue(SlideLibrary::didStartKey, true);
        defaults.setValue(SlideLibrary::readImageTextKey, true);
        const QString support = root.filePath(QStringLiteral("support"));
        const std::shared_ptr<OfficeBridge> bridge = OfficeBridge::make(processes, support + QStringLiteral("/Work"));
        SlideLibrary library(support, defaults, bridge, platform);
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        library.scheduleRefresh(0);
        runUntil(library, [&] { return clock.elapsed() > 100 && !library.running(); });
        meter.note();
        pass = double(clock.elapsed()) / 1000.0;
        longest = std::max(longest, meter.longestMs());
        own = std::max(own, meter.longestOwnMs());
    }
    std::printf("whole pass over 40 decks with pictures and text in pictures (%.1f s): longest stall %.1f ms (%.1f ms not waiting for a core); load average %s\n",
                pass, longest, own, qPrintable(loadAverage()));
    state.counters["pass s"] = pass;
    state.counters["longest stall ms"] = longest;
    state.counters["longest own stall ms"] = own;
}
BENCHMARK(FolivoGuiStallWholePassOverFortyDecks)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
