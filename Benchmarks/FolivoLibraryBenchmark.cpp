// The indexing pass over 1,000 small decks (copies of a PowerPoint and a PDF deck LibreOffice
// made), text in pictures off, the bridge's app not installed, one worker: at least 20 decks/s.
// Run under `taskset -c 0` for one core.
//
// The pass over 40 decks LibreOffice makes here (20 PowerPoint, 20 PDF, 20 to 40 slides each, a
// picture of text on every fifth slide), with LibreOffice and Tesseract for real: the first
// search within 15 s of adding the folder, the whole pass with pictures under 120 s on 8 cores,
// and LibreOffice's warm conversion under 2 s a deck (median). Prints the load average, since
// these figures follow how busy the machine is.
#include "FakePlatform.h"
#include "FolivoBenchSupport.h"
#include "KeynoteBridge.h"
#include "OfficeBridge.h"
#include "SearchIndex.h"
#include "SlideLibrary.h"
#include "SystemClock.h"
#include "TesseractTextRecognizer.h"
#include "TimerScheduler.h"

#include "../Tests/FolivoTests/TestDecks.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {


// Takes its own copy, because sorting reorders the values. An even count averages the middle two:
// 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    // Without this, an empty list would read values[middle - 1] before its start. It happens when
    // there are too few decks for a batch or a single run.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Times the pass with the fake scheduler, so the refresh's delay costs no real time. The decks are
// written before the loop and stay out of the figure; making the library is inside it.
void indexThousandDecks(benchmark::State &state)
{
    folivoBenchApplication();
    QTemporaryDir root;
    const QString decks = root.filePath(QStringLiteral("decks"));
    // 500 copies of each of the two decks, hence the 1,000 checked after each pass.
    if (!TestDecks::writeCopies(decks, 500)) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        FakePlatform platform;
        FakeSettingsStore defaults;
        defaults.setValue(SlideLibrary::foldersKey, QJsonArray{decks});
        defaults.setValue(SlideLibrary::didStartKey, true);
        defaults.setValue(SlideLibrary::readImageTextKey, false);
        // A support folder of its own for each iteration: over the store the run before left, the
        // second pass would not start from nothing.
        const QString support = root.filePath(QStringLiteral("support%1").arg(run++));
        auto bridge = std::make_shared<KeynoteBridge>(platform.processes(), support + QStringLiteral("/Work"));
        bridge->installed = [] { return false; };
        SlideLibrary library(support, defaults, bridge, platform);
        library.scheduleRefresh(0.3);
        // The fake clock moves only by hand, so advancing by the same 0.3 makes the refresh due
        // now.
        platform.fakeScheduler().advance(0.3);
        // Waits without spinning: the GUI thread shares the one core with the worker.
        QEventLoop loop;
        QObject::connect(&library, &SlideLibrary::changed, &loop, [&] {
            if (!library.running())
                loop.quit();
        });
        // If the pass is already over, no further change may come to quit the loop, and exec()
        // would wait for ever.
        if (library.running())
            loop.exec();
        if (library.decks().size() != 1000)
            state.SkipWithError("not every deck was indexed");
    }
    // The rate is 1000 times the iterations over the measured time: two passes in 80 s together
    // give 25 decks/s.
    state.counters["decks/s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}

// Converts the PowerPoint decks outside the timed loop first, then runs the library over all 40
// and notes when each stage is reached.
void passOverFortyDecks(benchmark::State &state)
{
    folivoBenchApplication();
    QTemporaryDir root;
    const QString decks = root.filePath(QStringLiteral("decks"));
    // The same two folder names fortyDecksOrSkip() makes under this root; the conversions below
    // write their PDFs into its scratch folder.
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    std::printf("load average before making the decks: %s on %d cores\n", qPrintable(loadAverage()), QThread::idealThreadCount());
    const std::vector<int> slides = fortyDecksOrSkip(state, root);
    if (slides.empty())
        return;
    int totalSlides = 0;
    for (const int count : slides)
        totalSlides += count;
    // Sorted by name, so that an index means the same deck in every run.
    const QStringList pptx = QDir(decks).entryList({QStringLiteral("*.pptx")}, QDir::Files, QDir::Name);

    // LibreOffice's conversions on their own: the first run makes the profile, the next ones
    // find it warm. Eight decks a run as the pass gives them, and single decks for comparison.
    PosixProcesses processes;
    {
        const std::shared_ptr<OfficeBridge> bridge = OfficeBridge::make(processes, root.filePath(QStringLiteral("conversions")));
        // Does not check i: callers keep it below pptx.size().
        auto job = [&](int i) {
            return KeynoteBridge::Job{decks + u'/' + pptx[i], scratch + QStringLiteral("/%1.pdf").arg(i), 240};
        };
        QElapsedTimer clock;
        clock.start();
        bridge->renderMany({job(0)});
        const double cold = double(clock.elapsed()) / 1000.0;
        std::vector<double> batched;
        std::vector<double> single;
        // With 20 decks this takes 1 to 8 and 9 to 16; a run from 17 would need 25. Deck 0 was the
        // cold one, and 17 to 19 are left for the single runs, so no deck is converted twice.
        for (int first = 1; first + 8 <= int(pptx.size()); first += 8) {
            std::vector<KeynoteBridge::Job> jobs;
            for (int i = first; i < first + 8; ++i)
                jobs.push_back(job(i));
            clock.restart();
            const auto outcomes = bridge->renderMany(jobs);
            const double seconds = double(clock.elapsed()) / 1000.0;
            if (std::any_of(outcomes.cbegin(), outcomes.cend(), [](const auto &outcome) {
                    return std::holds_alternative<KeynoteBridge::Failure>(outcome);
                }))
                state.SkipWithError("a conversion failed");
            // Each deck of a run counts as an eighth of its time. Runs of 8 s and 16 s give eight
            // values of 1 and eight of 2, a median of 1.5 s.
            for (int i = 0; i < 8; ++i)
                batched.push_back(seconds / 8);
        }
        for (int i = 17; i < 20 && i < int(pptx.size()); ++i) {
            clock.restart();
            bridge->renderMany({job(i)});
            single.push_back(double(clock.elapsed()) / 1000.0);
        }
        std::printf("conversions: cold first deck %.2f s; warm, eight to a run, %.2f s a deck (median); warm, one to a run, %.2f s "
                    "(median of %zu); load average %s\n",
                    cold, median(batched), median(single), single.size(), qPrintable(loadAverage()));
        std::fflush(stdout);
        state.counters["warm s/deck"] = median(batched);
        state.counters["warm single s"] = median(single);
    }

    int run = 0;
    for (auto _ : state) {
        // Fakes except for the clock, the scheduler and the text recognizer, which have to be real
        // for the times to mean anything.
        Platform::Services services = FakePlatform::fakeServices();
        services.clock = std::make_unique<SystemClock>();
        services.scheduler = std::make_unique<TimerScheduler>();
        services.textRecognizer = std::make_unique<TesseractTextRecognizer>();
        Platform platform(std::move(services));
        FakeSettingsStore defaults;
        defaults.setValue(SlideLibrary::foldersKey, QJsonArray{decks});
        defaults.setValue(SlideLibrary::didStartKey, true);
        defaults.setValue(SlideLibrary::readImageTextKey, true);
        const QString support = root.filePath(QStringLiteral("support%1").arg(run++));
        const std::shared_ptr<OfficeBridge> bridge = OfficeBridge::make(processes, support + QStringLiteral("/Work"));
        SlideLibrary library(support, defaults, bridge, platform);
        QElapsedTimer clock;
        // -1 stands for not reached yet, so each mark keeps the first time its condition held.
        qint64 firstSearch = -1;
        qint64 allText = -1;
        qint64 allPictures = -1;
        // Runs only when the library reports a change, so a mark is as fine as those reports are.
        auto look = [&] {
            if (allPictures < 0 && library.decks().size() == 40
                && std::all_of(library.decks().cbegin(), library.decks().cend(),
                               [](const DeckRecord &record) { return record.quality == DeckQuality::full; }))
                allPictures = clock.elapsed();
            // Holds the index while its rows are counted; before there is one, the count is 0.
            const std::shared_ptr<const SearchIndex> index = library.index();
            const qsizetype rows = index ? index->rowCount() : 0;
            if (firstSearch < 0 && rows > 0)
                firstSearch = clock.elapsed();
            // The index has a row for each slide, so all the text is in once the rows reach the
            // decks' total.
            if (allText < 0 && rows >= totalSlides)
                allText = clock.elapsed();
        };
        QEventLoop loop;
        QObject::connect(&library, &SlideLibrary::changed, &loop, [&] {
            look();
            // running() is also false before the pass has begun; the first 100 ms keep an early
            // change from ending the wait. look() comes first so that the last change is still
            // noted.
            if (clock.elapsed() > 100 && !library.running())
                loop.quit();
        });
        // Started before the refresh, since look() reads it on the first change.
        clock.start();
        library.scheduleRefresh(0);
        loop.exec();
        const double pass = double(clock.elapsed()) / 1000.0;
        int full = 0;
        int pictureTextFound = 0;
        for (const DeckRecord &record : library.decks()) {
            full += record.quality == DeckQuality::full ? 1 : 0;
            // One word of the picture's text is enough, in any case, and a slide counts once
            // however often it appears.
            for (const SlideRecord &slide : record.slides)
                pictureTextFound += slide.imageText.contains(QStringLiteral("doubled"), Qt::CaseInsensitive) ? 1 : 0;
        }
        // Every fifth slide holds the picture of "Pipeline doubled".
        int pictureSlides = 0;
        // Whole division drops the rest: a deck of 23 slides has pictures on 5, 10, 15 and 20, so
        // 4.
        for (const int count : slides)
            pictureSlides += count / 5;
        std::printf("pass over 40 decks (%d slides): first search %.2f s, every deck's text %.2f s, every deck's pictures "
                    "%.1f s, whole pass with text in pictures %.1f s; %lld decks, %d with pictures; load average %s\n",
                    totalSlides, double(firstSearch) / 1000.0, double(allText) / 1000.0, double(allPictures) / 1000.0, pass, qlonglong(library.decks().size()), full,
                    qPrintable(loadAverage()));
        std::fflush(stdout);
        std::printf("text in pictures found on %d of the %d slides with a picture of text\n", pictureTextFound, pictureSlides);
        std::fflush(stdout);
        state.counters["picture text found"] = pictureTextFound;
        // Both are needed: 40 full decks among 41 would pass the second test alone.
        if (library.decks().size() != 40 || full != 40)
            state.SkipWithError("not every deck was indexed with its pictures");
        state.counters["first search s"] = double(firstSearch) / 1000.0;
        state.counters["all text s"] = double(allText) / 1000.0;
        state.counters["pictures s"] = double(allPictures) / 1000.0;
        state.counters["pass s"] = pass;
    }
}

} // namespace

// Wall time, because the work is done on a worker thread, and the GUI thread's processor time
// would leave it out of decks/s.
BENCHMARK(indexThousandDecks)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
// One iteration, as the counters are set anew in each and would keep only the last one's figures.
BENCHMARK(passOverFortyDecks)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
