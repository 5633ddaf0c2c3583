/*
 * Takes a SlideLibrary through its settings, its store on disk and its passes, with fakes for
 * scheduler, clock, text recognizer and bridge. A test lays out decks or records, calls make() for
 * a library with that store loaded, and starts a pass with runPass(), or with scheduleRefresh(0.3)
 * and the same 0.3 s on the fake scheduler. Requests come due only when a test moves that time,
 * while the pass works beside the test's thread, so results are read once waitFor sees running()
 * turn false. Calling make() again over the same support folder shows what was really written, as
 * opposed to what the library held in memory.
 */
#include "LibraryFixture.h"

#include "DeckIndexer.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts the passes a library starts and the indexes it publishes.
struct Counter
{
    // The library must have been made first. A counter made after make() leaves the load of the
    // store out of its counts.
    explicit Counter(SlideLibrary &library) : library(library)
    {
        // The index there is now is the baseline, so only a later one counts as a publication.
        index = library.index().get();
        QObject::connect(&library, &SlideLibrary::changed, [this] {
            const auto kind = this->library.activity().kind;
            // The signal also comes for changes other than the activity, so a pass is counted on
            // the step into scanning. The kinds scanning, scanning, indexing, idle, scanning make
            // two passes.
            if (kind == SlideLibrary::Activity::Kind::scanning && last != kind)
                ++passes;
            last = kind;
            if (this->library.index().get() != index) {
                index = this->library.index().get();
                ++publications;
            }
        });
    }
    SlideLibrary &library;
    SlideLibrary::Activity::Kind last = SlideLibrary::Activity::Kind::idle;
    // Only compared by address and never followed, so it may go stale when the library replaces
    // its index.
    const SearchIndex *index = nullptr;
    int passes = 0;
    int publications = 0;
};

// Makes the missing parent folders, so a case can name a deck folder that does not exist yet, and
// empties a file that does. A failed ASSERT_TRUE returns from this helper only: the calling test
// is marked as failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A record that loads: its id is derived from its path, which the loader compares. The size of 10
// bytes matches no real deck here, so a pass that finds a file at that path reads it again.
DeckRecord sampleRecord(const QString &path)
{
    DeckRecord record;
    record.id = DeckRecord::idFor(path);
    record.path = path;
    record.kind = DeckKind::pdf;
    record.size = 10;
    record.modified = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    record.indexed = record.modified;
    // One slide, so a loaded sample adds one row to the index and can be told from a deck read out
    // of a three-page file.
    record.slides = {DeckIndexer::placeholderSlide(path)};
    return record;
}

} // namespace

TEST_F(LibraryTest, SettingsComeFromTheStoreAndDefaults)
{
    // A store without values, in place of the fixture's own, so that each setting read below is a
    // default.
    FakeSettingsStore empty;
    QDir().mkpath(platform.fakePaths().userFolder(Paths::UserFolder::Documents));
    SlideLibrary fresh(support, empty, bridge, platform);
    EXPECT_EQ(fresh.settings().folders, (QStringList{u"~/Documents"_s, u"~/Desktop"_s}));
    EXPECT_TRUE(fresh.settings().includePDFs);
    EXPECT_TRUE(fresh.settings().readImageText);
    EXPECT_FALSE(fresh.started());
    // Defaults are answered without being saved, and a library that was not started creates no
    // Decks folder.
    EXPECT_EQ(empty.writes(), 0);
    EXPECT_FALSE(QFileInfo::exists(support + u"/Decks"_s));

    // An empty list is a choice of no folders and has to stay apart from a missing key, which
    // gives the two default folders.
    empty.setValue(SlideLibrary::foldersKey, QJsonArray{});
    // A string where a bool belongs must not turn PDFs off: the setting still reads as true, its
    // default.
    empty.setValue(SlideLibrary::includePDFsKey, u"yes"_s);
    SlideLibrary stored(support, empty, bridge, platform);
    EXPECT_TRUE(stored.settings().folders.isEmpty());
    EXPECT_TRUE(stored.settings().includePDFs);
}

TEST_F(LibraryTest, RootsExpandTheTilde)
{
    make();
    SlideLibrary::Settings settings = library->settings();
    settings.folders = {u"~/Talks"_s, u"~Talks"_s, u"/srv/decks/"_s};
    library->setSettings(settings);
    const QString home = platform.fakePaths().userFolder(Paths::UserFolder::Home);
    // The tilde is replaced as text, without looking for another user's home: with a home of /h,
    // "~/Talks" gives /h/Talks and "~Talks" gives /hTalks. The slash at the end of "/srv/decks/"
    // is dropped.
    EXPECT_EQ(library->roots(), (QStringList{home + u"/Talks"_s, home + u"Talks"_s, u"/srv/decks"_s}));
}

TEST_F(LibraryTest, SettingsChangesSaveAndAskForPassesOnlyForFoldersAndPDFs)
{
    make();
    SlideLibrary::Settings settings = library->settings();
    settings.readImageText = true;
    library->setSettings(settings);
    EXPECT_EQ(defaults.value(SlideLibrary::readImageTextKey), QJsonValue(true));
    // Turning picture text on is saved but asks for no pass.
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 0);

    settings.includePDFs = false;
    library->setSettings(settings);
    EXPECT_EQ(defaults.value(SlideLibrary::includePDFsKey), QJsonValue(false));
    // Leaving PDFs out changes which files belong to the library, so this one does ask for a pass.
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 1);

    // The request for the PDF setting is run to its end first, so the one counted at the end comes
    // from the folder changes.
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    settings.folders = {u"/b"_s, u"/a"_s};
    library->setSettings(settings);
    settings.folders = {u"/a"_s, u"/b"_s};
    library->setSettings(settings);
    EXPECT_EQ(defaults.value(SlideLibrary::foldersKey).toArray(), (QJsonArray{u"/a"_s, u"/b"_s}));
    // Both folder changes were saved, a mere change of order included, yet they share one pending
    // request.
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 1);
}

TEST_F(LibraryTest, RequestsCoalesce)
{
    make();
    Counter counter(*library);
    // Three requests within 0.3 s: one run.
    library->scheduleRefresh(0.3);
    // The requests come at 0, 0.1 and 0.2 s and fall due at 0.3, 0.4 and 0.5 s. The last advance
    // ends at 0.5 s, so a request that had not been merged would have had its time too.
    platform.fakeScheduler().advance(0.1);
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.1);
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    EXPECT_EQ(counter.passes, 1);

    // Ten requests while a run waits on picture text: exactly one more pass.
    writePdfDeck(u"talk.pdf"_s);
    SlideLibrary::Settings settings = library->settings();
    // Without picture text the recognizer would get nothing to do, and the run could not be held
    // open.
    settings.readImageText = true;
    library->setSettings(settings);
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    // The fake recognizer answers only in runPending(), which keeps this run going while the ten
    // requests arrive.
    ASSERT_TRUE(waitFor([&] { return platform.fakeTextRecognizer().pendingCount() > 0; }));
    for (int i = 0; i < 10; ++i) {
        library->scheduleRefresh(0.3);
        platform.fakeScheduler().advance(0.3);
    }
    EXPECT_TRUE(library->running());
    platform.fakeTextRecognizer().runPending();
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    // One pass from the first part, one that waited on the recognizer, and one for the ten
    // requests together.
    EXPECT_EQ(counter.passes, 3);
    EXPECT_EQ(library->activity(), SlideLibrary::Activity::idle());
}

TEST_F(LibraryTest, NotStartedRunsNothing)
{
    // Set before make(), so that the library comes up as one the user has not started.
    defaults.setValue(SlideLibrary::didStartKey, false);
    make();
    Counter counter(*library);
    library->scheduleRefresh(0.3);
    // Well past the 0.3 s of the request, so a pass that was merely late would show.
    platform.fakeScheduler().advance(1);
    EXPECT_FALSE(library->running());
    EXPECT_EQ(counter.passes, 0);
}

TEST_F(LibraryTest, StartIsIdempotentAndStaleRequestsFollowTheLastScan)
{
    make();
    library->start();
    library->start();
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 2); // the refresh timer and the first request
    // Two seconds let the first request run. The refresh timer stays pending after it and is the 1
    // in the next count.
    platform.fakeScheduler().advance(2);
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    ASSERT_TRUE(library->lastScan());

    // Age is measured on the clock from lastScan(). At 119 s the scan is younger than the 120 s
    // limit and nothing is asked; two seconds more make 121, and a request joins the refresh
    // timer.
    platform.fakeClock().advance(119);
    library->refreshIfStale(120);
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 1);
    platform.fakeClock().advance(2);
    library->refreshIfStale(120);
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 2);
    library->stop();
    // Stopping takes back the refresh timer as well as the request.
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 0);
}

// What lies in the store before the library loads. The write function gets the folder named after
// the deck's id and the path of the deck; loads tells whether the record is kept, and with it the
// folder.
struct LoadCase
{
    const char *name;
    std::function<void(const QString &folder, const QString &deckPath)> write;
    bool loads;
};

class LoadTable : public LibraryTest, public ::testing::WithParamInterface<LoadCase>
{
};

// No pass runs here, so a folder that is gone was deleted by the load itself. The deck file is
// never made: loading judges the record alone and leaves missing decks to the next pass.
TEST_P(LoadTable, KeepsWholeRecordsAndDeletesTheRest)
{
    const QString deckPath = decks + u"/talk.pdf"_s;
    const QString folder = support + u"/Decks/"_s + DeckRecord::idFor(deckPath);
    GetParam().write(folder, deckPath);
    make();
    EXPECT_EQ(library->decks().size(), GetParam().loads ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(folder), GetParam().loads);
}

// A missing note reads as none, while a missing renderFailed makes the record unusable. Forty
// bytes are no complete JSON, the stray case puts a plain file where a folder belongs, and the
// last case keeps the id of one path beside another path, so the two disagree.
INSTANTIATE_TEST_SUITE_P(Cases, LoadTable,
    ::testing::Values(
        LoadCase{"whole", [](const QString &f, const QString &p) { writeFile(f + u"/deck.json"_s, sampleRecord(p).toJsonBytes()); }, true},
        LoadCase{"noNote", [](const QString &f, const QString &p) {
            QJsonObject o = sampleRecord(p).toJson();
            o.remove(u"note"_s);
            writeFile(f + u"/deck.json"_s, QJsonDocument(o).toJson());
        }, true},
        LoadCase{"noRenderFailed", [](const QString &f, const QString &p) {
            QJsonObject o = sampleRecord(p).toJson();
            o.remove(u"renderFailed"_s);
            writeFile(f + u"/deck.json"_s, QJsonDocument(o).toJson());
        }, false},
        LoadCase{"halfWritten", [](const QString &f, const QString &p) { writeFile(f + u"/deck.json"_s, sampleRecord(p).toJsonBytes().left(40)); }, false},
        LoadCase{"strayFile", [](const QString &f, const QString &) { writeFile(f, "stray"); }, false},
        LoadCase{"idOfAnotherPath", [](const QString &f, const QString &p) {
            DeckRecord record = sampleRecord(p);
            record.path = p + u"x"_s;
            writeFile(f + u"/deck.json"_s, record.toJsonBytes());
        }, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LibraryTest, LoadsUnderTheRecordsIdWhateverTheFolderIsCalled)
{
    const QString deckPath = decks + u"/talk.pdf"_s;
    // The id inside the record decides where the deck is filed, so a folder of another name is
    // neither skipped nor deleted.
    writeFile(support + u"/Decks/misnamed/deck.json"_s, sampleRecord(deckPath).toJsonBytes());
    // One entry holds a number and one a string; neither may keep the records from loading.
    writeFile(support + u"/not-decks.json"_s, "{\"/x/report.pdf\": 1700000000.5, \"/y\": \"no\"}");
    make();
    ASSERT_TRUE(recordOf(deckPath));
    EXPECT_TRUE(QFileInfo::exists(support + u"/Decks/misnamed"_s));
    EXPECT_EQ(library->index()->rowCount(), 1);
}

TEST_F(LibraryTest, LoadsTheStoreOnTheWorkerAndAPassAskedMeanwhileWaitsForIt)
{
    // This record has no file behind it, so a pass drops it only if it starts with the record
    // already loaded.
    const QString deckPath = decks + u"/talk.pdf"_s;
    writeFile(support + u"/Decks/"_s + DeckRecord::idFor(deckPath) + u"/deck.json"_s, sampleRecord(deckPath).toJsonBytes());
    writePdfDeck(u"new.pdf"_s, 3);
    // Built directly because make() returns with the store loaded, and the state before that is
    // what is looked at here.
    library = std::make_unique<SlideLibrary>(support, defaults, bridge, platform);
    // Nothing is read on the GUI thread: the window shows the library loading.
    EXPECT_TRUE(library->loading());
    EXPECT_EQ(library->activity(), SlideLibrary::Activity::loading());
    EXPECT_TRUE(library->decks().isEmpty());
    library->scheduleRefresh(0.3);
    // The request falls due while the library may still be loading. It has to be kept for later
    // rather than lost or run on an empty library.
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return !library->loading() && !library->running(); }));
    // The pass began from the loaded store: the stored deck whose file is gone is dropped, the
    // new one read.
    EXPECT_FALSE(recordOf(deckPath));
    ASSERT_TRUE(recordOf(decks + u"/new.pdf"_s));
    // The three pages of new.pdf; the stored sample would have added a fourth row.
    EXPECT_EQ(library->index()->rowCount(), 3);
    EXPECT_EQ(library->activity(), SlideLibrary::Activity::idle());
}

TEST_F(LibraryTest, DeletingAStrayLinkLeavesItsTarget)
{
    const QString outside = platform.fakePaths().root() + u"/precious"_s;
    writeFile(outside + u"/keep.txt"_s, "keep");
    QDir().mkpath(support + u"/Decks"_s);
    // A link among the deck folders is no record, so the load removes it. Removing it by following
    // it would empty the folder it points to.
    ASSERT_TRUE(QFile::link(outside, support + u"/Decks/linked"_s));
    make();
    // isSymLink looks at the link itself, whereas exists() would answer for its target.
    EXPECT_FALSE(QFileInfo(support + u"/Decks/linked"_s).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + u"/keep.txt"_s));
}

TEST_F(LibraryTest, APassReadsDecksOnceAndStoresThem)
{
    const QString pdf = writePdfDeck(u"talk.pdf"_s, 4);
    // A tall two-page letter, which the pass has to reject. It gets no record, and its path is
    // noted in not-decks.json.
    const QString notDeck = writePdfDeck(u"letter.pdf"_s, 2, u"Letter"_s, {595, 842});
    const QString pptx = writePptx(u"plan.pptx"_s, {u"Plan"_s, u"Budget"_s});
    make();
    runPass();
    ASSERT_TRUE(recordOf(pdf));
    EXPECT_EQ(recordOf(pdf)->quality, DeckQuality::full);
    EXPECT_EQ(recordOf(pdf)->slides.size(), 4u);
    // Thumbnails are numbered from 1 like the slides, so 4.jpg is the last of four.
    EXPECT_TRUE(QFileInfo::exists(deckFolder(pdf) + u"/thumbs/4.jpg"_s));
    EXPECT_FALSE(recordOf(notDeck));
    ASSERT_TRUE(recordOf(pptx));
    EXPECT_EQ(recordOf(pptx)->quality, DeckQuality::textOnly);
    EXPECT_EQ(recordOf(pptx)->note, u"LibreOffice isn't installed"_s);
    EXPECT_TRUE(QFileInfo::exists(deckFolder(pptx) + u"/thumbs/2.jpg"_s));
    // Four slides of the PDF and two of the presentation, none of the letter.
    EXPECT_EQ(library->index()->rowCount(), 6);
    EXPECT_TRUE(library->lastScan());

    QFile notDecks(support + u"/not-decks.json"_s);
    ASSERT_TRUE(notDecks.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(notDecks.readAll()).object().contains(notDeck));
    // Work files may be cleared shortly after running() turns false, so a folder that is not empty
    // yet is given time.
    EXPECT_TRUE(QDir(support + u"/Work"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()
                || waitFor([&] { return QDir(support + u"/Work"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(); }));

    // Nothing changed: nothing is read again, and the store loads as it was left.
    const int stores = library->storesMade();
    runPass();
    // An equal count means that no record was stored again.
    EXPECT_EQ(library->storesMade(), stores);
    const auto before = library->decks();
    make();
    // The new library knows only what is on disk, so equality shows that each field survives being
    // written and read.
    EXPECT_EQ(library->decks(), before);
}

TEST_F(LibraryTest, ChangedDecksAreReadAgainAndVanishedOnesGo)
{
    const QString pdf = writePdfDeck(u"talk.pdf"_s, 3);
    const QString other = writePdfDeck(u"other.pdf"_s, 3);
    make();
    runPass();
    ASSERT_EQ(library->decks().size(), 2);
    // Same path and so the same id, with five pages for three: the pass has to notice the change
    // from the file.
    writePdfDeck(u"talk.pdf"_s, 5);
    QFile::remove(other);
    runPass();
    EXPECT_EQ(recordOf(pdf)->slides.size(), 5u);
    EXPECT_FALSE(recordOf(other));
    EXPECT_FALSE(QFileInfo::exists(deckFolder(other)));
}

// The index is made beside the pass, at most after every fifth deck and no more often than a few
// times a second, and the run ends with every deck in it.
TEST_F(LibraryTest, PublishesTheIndexAFewTimesForTwelveDecks)
{
    for (int i = 0; i < 12; ++i)
        writePdfDeck(u"deck%1.pdf"_s.arg(i));
    make();
    // Made after the load, so the index of the empty store is not counted.
    Counter counter(*library);
    runPass();
    EXPECT_EQ(library->decks().size(), 12);
    EXPECT_GE(counter.publications, 1);
    // Twelve decks allow one index after the fifth, one after the tenth and one at the end.
    EXPECT_LE(counter.publications, 3);
    // Twelve decks of three pages, so the last index published is complete.
    EXPECT_EQ(library->index()->rowCount(), 36);
}

TEST_F(LibraryTest, InsideARootComparesWholeComponents)
{
    EXPECT_TRUE(SlideLibrary::insideRoot(u"/data/x.pdf"_s, u"/data"_s));
    // As plain text "/data2/x.pdf" begins with "/data", so the match has to end at a separator.
    // The root "/" already ends in one and must not be given a second.
    EXPECT_FALSE(SlideLibrary::insideRoot(u"/data2/x.pdf"_s, u"/data"_s));
    EXPECT_TRUE(SlideLibrary::insideRoot(u"/data2/x.pdf"_s, u"/"_s));
    EXPECT_FALSE(SlideLibrary::insideRoot(u"/dat"_s, u"/data"_s));
}

TEST_F(LibraryTest, AnEmptyFolderListDropsEveryDeckButAMissingRootKeepsItsOwn)
{
    const QString pdf = writePdfDeck(u"talk.pdf"_s);
    make();
    runPass();
    ASSERT_TRUE(recordOf(pdf));

    // The folder is gone (an unmounted drive): its decks stay.
    const QString aside = decks + u".unmounted"_s;
    // From here on the root itself does not exist. A pass finds no files under it but must not
    // take them for deleted.
    ASSERT_TRUE(QDir().rename(decks, aside));
    runPass();
    EXPECT_TRUE(recordOf(pdf));
    EXPECT_TRUE(QFileInfo::exists(deckFolder(pdf)));

    // The folder returns before the list is emptied, so the decks go because no folder is chosen
    // and not because one is missing.
    ASSERT_TRUE(QDir().rename(aside, decks));
    SlideLibrary::Settings settings = library->settings();
    settings.folders = {};
    library->setSettings(settings);
    runPass();
    EXPECT_TRUE(library->decks().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(deckFolder(pdf)));
}

TEST_F(LibraryTest, RebuildDuringAPassStoresNothingOfTheOldPass)
{
    for (int i = 0; i < 6; ++i)
        writePdfDeck(u"deck%1.pdf"_s.arg(i));
    make();
    Counter counter(*library);
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    // Waits until decks are being read, so that rebuild() falls into the middle of a pass.
    ASSERT_TRUE(waitFor([&] { return library->activity().kind == SlideLibrary::Activity::Kind::indexing; }));
    library->rebuild();
    // The decks are dropped within the call, without waiting for the old pass to end.
    EXPECT_TRUE(library->decks().isEmpty());
    // rebuild() has asked for a pass of its own, which comes due here and is the second one
    // counted.
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    EXPECT_EQ(counter.passes, 2);
    EXPECT_EQ(library->decks().size(), 6);
    // Every deck stored once after the rebuild: the old pass stopped at its next deck.
    EXPECT_LE(library->storesMade(), 6 + 1);
    EXPECT_TRUE(waitFor([&] { return QDir(support + u"/Work"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(); }));
}

TEST_F(LibraryTest, StopEndsAPassAtItsNextDeck)
{
    // Twenty decks, so that plenty are unread when stop() arrives. How many were stored by then
    // depends on timing, hence the loose bound below.
    for (int i = 0; i < 20; ++i)
        writePdfDeck(u"deck%1.pdf"_s.arg(i));
    make();
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return library->activity().kind == SlideLibrary::Activity::Kind::indexing; }));
    library->stop();
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    EXPECT_LT(library->decks().size(), 20);
    EXPECT_EQ(library->activity(), SlideLibrary::Activity::idle());
}

// Records are written beside the GUI thread: what the library holds when it goes is on disk
// once it is gone, and another process sharing the store is told it changed.
TEST_F(LibraryTest, QuittingDuringAPassLosesNoDeckItStored)
{
    for (int i = 0; i < 12; ++i)
        writePdfDeck(u"deck%1.pdf"_s.arg(i));
    make();
    // The writes wait until the library is told to go, so that most of them are still queued then.
    std::atomic<bool> quitting{false};
    // A shared_ptr runs its deleter even for a null pointer, so this opens the gate on each way
    // out of the test, a failed ASSERT included. Otherwise the writer would spin for ever and the
    // library could not finish its writes.
    const std::shared_ptr<void> letGo(nullptr, [&quitting](void *) { quitting = true; });
    library->beforeEachWrite = [&quitting] {
        while (!quitting)
            std::this_thread::yield();
    };
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    // A deck counts as held before its files are written, so six can be reached while the gate is
    // shut.
    ASSERT_TRUE(waitFor([&] { return library->decks().size() >= 6; }));
    const QHash<QString, DeckRecord> held = library->decks();
    // The gate opens before the library goes, because its destructor waits for the queued writes
    // and would never return otherwise.
    quitting = true;
    library.reset();

    for (const DeckRecord &deck : held) {
        QFile file(deckFolder(deck.path) + u"/deck.json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(deck.path);
        EXPECT_EQ(DeckRecord::fromJsonBytes(file.readAll()), deck);
        EXPECT_TRUE(QFileInfo::exists(deckFolder(deck.path) + u"/thumbs/3.jpg"_s));
    }
    // A fresh lock object reads the sequence from the file, as another process would. Zero would
    // mean that the writes were not announced.
    EXPECT_GT(StoreLock(support, u"store.lock"_s).sequenceOnDisk(), 0u);
    make();
    for (const DeckRecord &deck : held)
        EXPECT_TRUE(library->decks().contains(deck.id));
}

// The wipe waits behind the records still being written, which would otherwise bring decks back.
TEST_F(LibraryTest, ARebuildRightAfterDecksAreStoredLeavesNoneOfThemOnDisk)
{
    for (int i = 0; i < 8; ++i)
        writePdfDeck(u"deck%1.pdf"_s.arg(i));
    make();
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    // Waits for the decks in memory and not for the end of the run, so some of their writes may
    // still be queued.
    ASSERT_TRUE(waitFor([&] { return library->decks().size() == 8; }));
    library->rebuild();
    // Cancels the pass that rebuild() asked for, which would store the eight decks again and hide
    // what the wipe left.
    library->stop();
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    // Ends the library so that the queued writes and the wipe behind them are done before the
    // folder is looked at.
    library.reset();
    EXPECT_TRUE(QDir(support + u"/Decks"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    make();
    EXPECT_TRUE(library->decks().isEmpty());
}

TEST_F(LibraryTest, ALockHeldElsewhereDelaysThePassAndAChangedStoreLoadsAgain)
{
    const QString pdf = writePdfDeck(u"talk.pdf"_s);
    make();
    // A second lock on the same file plays another process that shares the store.
    StoreLock other(support, u"store.lock"_s);
    {
        // Held for this block only; the lock is given back at its end, before the time moves on.
        StoreLock::Lock held = other.tryLock();
        ASSERT_TRUE(held.held());
        library->scheduleRefresh(0.3);
        platform.fakeScheduler().advance(0.3);
        EXPECT_FALSE(library->running());
        EXPECT_TRUE(library->decks().isEmpty());
        // The other process stored a record meanwhile.
        writeFile(deckFolder(pdf) + u"/deck.json"_s, sampleRecord(pdf).toJsonBytes());
        // Marks the store as changed, which tells the library to load it again before its pass.
        other.bump();
    }
    // Long enough for the request that found the lock taken to be tried again.
    platform.fakeScheduler().advance(30);
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    // Loaded again first, then read again since its size differs from the file's.
    ASSERT_TRUE(recordOf(pdf));
    // The record from the other process had one slide, so three can only come from the file.
    EXPECT_EQ(recordOf(pdf)->slides.size(), 3u);
}

TEST_F(LibraryTest, PictureTextStopsWhenTurnedOffAndKeepsWhatWasRead)
{
    defaults.setValue(SlideLibrary::readImageTextKey, true);
    // Three and five slides, so the number of slides done tells which deck was read.
    writePdfDeck(u"a.pdf"_s, 3);
    writePdfDeck(u"b.pdf"_s, 5);
    make();
    QList<SlideLibrary::Activity> seen;
    QObject::connect(library.get(), &SlideLibrary::changed, [&] {
        if (library->activity().kind == SlideLibrary::Activity::Kind::readingImages
            && (seen.isEmpty() || seen.last() != library->activity()))
            seen << library->activity();
    });
    library->scheduleRefresh(0.3);
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return platform.fakeTextRecognizer().pendingCount() > 0; }));
    // The three and five slides of both decks form one total, and none is done yet.
    EXPECT_EQ(seen, (QList{SlideLibrary::Activity::readingImages(0, 8)}));
    SlideLibrary::Settings settings = library->settings();
    settings.readImageText = false;
    library->setSettings(settings);
    platform.fakeTextRecognizer().runPending();
    ASSERT_TRUE(waitFor([&] { return !library->running(); }));
    int done = 0;
    for (const DeckRecord &deck : library->decks()) {
        for (const SlideRecord &slide : deck.slides)
            done += slide.imageTextDone;
    }
    // The deck at the recognizer when the setting changed is finished and kept, and the other is
    // not begun. Either may come first, so 3 and 5 are both right; 0 would mean lost text and 8
    // that reading went on.
    EXPECT_TRUE(done == 3 || done == 5);
    EXPECT_EQ(platform.fakeTextRecognizer().pendingCount(), 0);
}
