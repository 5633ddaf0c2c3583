/*
 * Runs a ShotEngine through whole renames on real files, while the tests decide when time passes,
 * folder events arrive and text is read. The usual path is makeEngine, start, a new file, then
 * settle, which takes the shot from the folder event through debounce and stability check to the
 * reading; after that the tests look at the folder, the history in memory and history.json. Marks,
 * or file identities where marks are refused, tie a renamed file to its record, and undo depends
 * on them. A later run of the program is played by destroying the engine and making another on the
 * same directory.
 */
#include "FileAttributes.h"
#include "QtPrinters.h"
#include "ShotEngine.h"
#include "ShotEngineFakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An engine on real files in the build tree (where user attributes work), with the recogniser,
// the folder watch, the clock and the scheduler faked.
class ShotEngineTest : public ::testing::Test, protected ShotEngineFakes
{
protected:
    // Lays out a home with Pictures/Screenshots and makes the recogniser answer with the strings
    // in text.
    ShotEngineTest()
    {
        QDir().mkpath(shots());
        // The order matters: the engine uses the first of these that it can watch, so Pictures
        // serves only while Screenshots is absent.
        screenshots.folderList = {shots(), pictures()};
        // The lambda reads text when the reading runs, not now, so a test can change what the next
        // shot says right up to settle(). An empty list gives a shot without text.
        recognizer.answer = [this](const QImage &) {
            TextRecognizer::Engine::Result result;
            for (const QString &text : std::as_const(text))
                result.lines.push_back({text, 0.9, QRect(10, 10, 400, 40)});
            return result;
        };
    }

    QString pictures() const { return dir.path() + u"/home/Pictures"_s; }
    QString shots() const { return pictures() + u"/Screenshots"_s; }
    QString support() const { return dir.path() + u"/data/Labrio"_s; }
    QString historyPath() const { return support() + u"/history.json"_s; }

    // Builds the engine but does not start it, so a test can look at what it loaded or change
    // options first. To play a second run, call engine.reset() before this: otherwise the new
    // engine would be built, and read the history, while the old one still exists. startedAt stays
    // the same for both.
    ShotEngine &makeEngine()
    {
        engine = std::make_unique<ShotEngine>(services(), prefs,
                                              support(), dir.path() + u"/home"_s, startedAt, [this] { return app; });
        return *engine;
    }

    // The width is there to make pictures that differ from one another. A failed ASSERT leaves
    // only this helper, and the calling test goes on, marked as failed.
    static void writePng(const QString &path, int width = 24)
    {
        QImage image(width, 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(path, "png"));
    }
    // Puts a screenshot into the folder and returns its path. Nothing happens to it until a test
    // fires a folder event.
    QString shot(const QString &name = u"Screenshot from 2026-12-17 08-00-00.png"_s)
    {
        const QString path = shots() + u'/' + name;
        writePng(path);
        return path;
    }
    // A folder event, then the 0.3 s debounce, one stability check and the reading.
    void settle(const QString &folder = {})
    {
        watcher.fire(folder.isEmpty() ? shots() : folder);
        scheduler.advance(ShotEngine::scanDelay);
        // One check is enough here because the file was complete before the scan; a file still
        // being written needs more.
        scheduler.advance(ShotEngine::stabilityInterval);
        // The fake holds a reading back until it is told to run, so the rename happens inside this
        // call.
        recognizer.runPending();
    }
    QStringList files(const QString &folder = {}) const
    {
        // Hidden files are listed too, so a temporary file left behind would make a comparison
        // fail. The names come sorted, and the expected lists are written in that order.
        return QDir(folder.isEmpty() ? shots() : folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QJsonArray historyJson() const
    {
        // Read afresh from disk at each call; a missing file gives an empty array, so a test that
        // needs a record checks the size.
        QFile in(historyPath());
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(in.readAll()).array();
    }

    QTemporaryDir dir{QStringLiteral(QUILLO_BINARY_DIR "/shotengine-XXXXXX")};
    // The fakes are a base class and so exist before this member, which lets it read the clock.
    // Shots are judged as old or new against this time.
    QDateTime startedAt = clock.now();
    // With no app known, the names have no prefix although the option for it is on by default.
    std::optional<QString> app;
    QStringList text{u"Quarterly Budget Review"_s};
    // Declared last and so destroyed first, while the directory, the text and the fakes that it
    // uses still exist.
    std::unique_ptr<ShotEngine> engine;
};

TEST_F(ShotEngineTest, RenamesMarksAndRecordsANewScreenshot)
{
    ShotEngine &e = makeEngine();
    e.start();
    EXPECT_EQ(e.status(), ShotEngine::Status::Watching);
    EXPECT_EQ(e.folder(), shots());
    EXPECT_EQ(e.displayFolder(), u"~/Pictures/Screenshots"_s);
    const QString path = shot();
    settle();

    EXPECT_EQ(files(), QStringList{u"quarterly-budget-review.png"_s});
    // The mark holds the name before the rename, which is how undo can tell that the file belongs
    // to the record.
    EXPECT_EQ(screenshots.marker(shots() + u"/quarterly-budget-review.png"_s), u"Screenshot from 2026-12-17 08-00-00.png"_s);
    ASSERT_EQ(e.history().size(), 1);
    const RenameRecord &record = e.history().constFirst();
    EXPECT_EQ(record.folder, shots());
    EXPECT_EQ(record.originalName, u"Screenshot from 2026-12-17 08-00-00.png"_s);
    EXPECT_EQ(record.newName, u"quarterly-budget-review.png"_s);
    // The record is made in runPending, after the last advance, so the clock still shows its time.
    EXPECT_EQ(record.date, clock.now());
    EXPECT_FALSE(record.undone);
    EXPECT_FALSE(record.identity); // the marker holds the earlier name
    EXPECT_EQ(e.working(), 0);
    EXPECT_EQ(e.stats().count(1), 1);

    // history.json: compact, slashes escaped, the seven keys.
    QFile in(historyPath());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The raw bytes are kept because parsing would hide what is checked here: line breaks and
    // escaped slashes.
    const QByteArray raw = in.readAll();
    EXPECT_FALSE(raw.contains('\n'));
    EXPECT_TRUE(raw.contains("\"file:\\/\\/\\/"));
    const QJsonObject object = QJsonDocument::fromJson(raw).array().first().toObject();
    // An identity that is not set writes no key; where marks are refused the record has an
    // "identity" key as well.
    EXPECT_EQ(object.keys().size(), 7);
    EXPECT_EQ(object.value(u"id"_s).toString(), record.id.toString(QUuid::WithoutBraces).toUpper());
    // The folder is written as a URL with a slash at its end, although record.folder has none.
    EXPECT_TRUE(object.value(u"folder"_s).toString().endsWith(u"/Pictures/Screenshots/"_s));
    EXPECT_EQ(object.value(u"method"_s).toString(), u"text"_s);
    // Dates are stored as seconds since the start of 2001 in UTC, with the milliseconds as a
    // fraction, not as seconds since 1970.
    EXPECT_DOUBLE_EQ(object.value(u"date"_s).toDouble(),
                     double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(clock.now())) / 1000.0);

    // The rename raises another event: the marked file is passed by.
    settle();
    EXPECT_EQ(e.history().size(), 1);
}

TEST_F(ShotEngineTest, ABurstOfEventsGivesOneScanAfterTheLast)
{
    ShotEngine &e = makeEngine();
    e.start();
    shot();
    // Events come at 0, 0.2 and 0.4 s, and each restarts the 0.3 s delay. At 0.6 s the scan is
    // still waiting, and at 0.7 s it runs. A delay counted from the first event would have scanned
    // at 0.3 s, perhaps in the middle of a write.
    for (int i = 0; i < 3; ++i) {
        watcher.fire(shots());
        scheduler.advance(0.2);
    }
    EXPECT_EQ(e.working(), 0);
    scheduler.advance(0.1);
    EXPECT_EQ(e.working(), 1);
    scheduler.advance(ShotEngine::stabilityInterval);
    recognizer.runPending();
    EXPECT_EQ(files(), QStringList{u"quarterly-budget-review.png"_s});
}

TEST_F(ShotEngineTest, WhilePausedNothingIsRenamedUntilTheNextEventAfterResuming)
{
    ShotEngine &e = makeEngine();
    e.start();
    e.setPaused(true);
    EXPECT_EQ(e.status(), ShotEngine::Status::Paused);
    // The pause goes to the settings at once, so it lasts beyond this run.
    EXPECT_EQ(prefs.value(u"paused"_s), QJsonValue(true));
    shot();
    settle();
    EXPECT_TRUE(e.history().isEmpty());
    e.setPaused(false);
    // Resuming does not scan by itself: five seconds pass without an event and the waiting shot is
    // left alone. The settle() below brings the event that picks it up.
    scheduler.advance(5);
    EXPECT_TRUE(e.history().isEmpty());
    settle();
    EXPECT_EQ(e.history().size(), 1);
}

TEST_F(ShotEngineTest, OnlyScreenshotsMadeAtMostOneSecondBeforeTheStartAreTaken)
{
    ShotEngine &e = makeEngine();
    e.start();
    // The real files are made just now, so their age has to be given by name. 1.5 s before the
    // start is outside the one second allowed, and 0.5 s is inside.
    screenshots.createdOverride.insert(u"old.png"_s, startedAt.addMSecs(-1500));
    screenshots.createdOverride.insert(u"recent.png"_s, startedAt.addMSecs(-500));
    shot(u"old.png"_s);
    shot(u"recent.png"_s);
    text = {u"Harbour Lights"_s};
    settle();
    EXPECT_EQ(files(), (QStringList{u"harbour-lights.png"_s, u"old.png"_s}));
}

TEST_F(ShotEngineTest, OnlyScreenshotImagesAreTakenAndTheirExtensionKeepsItsCase)
{
    ShotEngine &e = makeEngine();
    e.start();
    screenshots.everyImage = false;
    // The GIF is on the list of screenshots and still has to stay, so being a screenshot is not
    // enough. "SHOT.PNG" shows that the style changes the name but leaves the extension in
    // capitals.
    screenshots.names = {u"SHOT.PNG"_s, u"anim.gif"_s};
    shot(u"SHOT.PNG"_s);
    shot(u"anim.gif"_s);
    shot(u"holiday.png"_s);
    settle();
    EXPECT_EQ(files(), (QStringList{u"anim.gif"_s, u"holiday.png"_s, u"quarterly-budget-review.PNG"_s}));
    EXPECT_EQ(e.history().size(), 1);
}

TEST_F(ShotEngineTest, AMarkedFileIsNeverRenamedAgainEvenByALaterRun)
{
    // Marked before any engine exists, as if an earlier run had renamed it from "earlier.png".
    const QString marked = shot(u"Screenshot from 2026-12-17 07-00-00.png"_s);
    ASSERT_EQ(screenshots.setMarker(marked, u"earlier.png"_s), Screenshots::MarkResult::Marked);
    makeEngine().start();
    shot();
    settle();
    const QStringList after{u"Screenshot from 2026-12-17 07-00-00.png"_s, u"quarterly-budget-review.png"_s};
    EXPECT_EQ(files(), after);

    // The second engine knows only what is on disk: the saved history and the marks on the files.
    engine.reset();
    makeEngine().start();
    settle();
    // The marked file is in the history (a run that marked it ended before it saved its record),
    // once, and undoes to the name its mark holds.
    ASSERT_EQ(engine->history().size(), 2);
    EXPECT_EQ(files(), after);
    // Looked up by its earlier name, so the test doesn't depend on where in the history a
    // recovered record goes.
    const auto recovered = std::find_if(engine->history().cbegin(), engine->history().cend(),
                                        [](const RenameRecord &r) { return r.originalName == u"earlier.png"_s; });
    ASSERT_NE(recovered, engine->history().cend());
    EXPECT_EQ(recovered->newName, u"Screenshot from 2026-12-17 07-00-00.png"_s);
}

TEST_F(ShotEngineTest, AFileIsRenamedOnlyOnceItStopsGrowing)
{
    ShotEngine &e = makeEngine();
    e.start();
    const QString path = shots() + u"/Screenshot from 2026-12-17 08-00-00.png"_s;
    QFile growing(path);
    // Opening creates an empty file, and the program that writes it is still at work as far as the
    // engine can tell.
    ASSERT_TRUE(growing.open(QIODevice::WriteOnly));
    watcher.fire(shots());
    scheduler.advance(ShotEngine::scanDelay);
    EXPECT_EQ(e.working(), 1);
    // Empty for twenty checks: left alone and forgotten.
    for (int i = 0; i < ShotEngine::stabilityChecks; ++i)
        scheduler.advance(ShotEngine::stabilityInterval);
    EXPECT_EQ(e.working(), 0);
    EXPECT_EQ(recognizer.pendingCount(), 0);

    // Grows while it is watched, then stays.
    watcher.fire(shots());
    scheduler.advance(ShotEngine::scanDelay);
    growing.write(QByteArray(100, 'x'));
    // QFile buffers what it is given; without the flush the next check would still find an empty
    // file.
    growing.flush();
    scheduler.advance(ShotEngine::stabilityInterval);
    EXPECT_EQ(recognizer.pendingCount(), 0);
    growing.close();
    // Replaces the 100 bytes with a real picture, so the next check sees another change and has to
    // wait once more. Only the check after that finds the file as it was the time before, and the
    // reading begins.
    writePng(path);
    scheduler.advance(ShotEngine::stabilityInterval);
    EXPECT_EQ(recognizer.pendingCount(), 0);
    scheduler.advance(ShotEngine::stabilityInterval);
    EXPECT_EQ(recognizer.pendingCount(), 1);
    recognizer.runPending();
    EXPECT_EQ(files(), QStringList{u"quarterly-budget-review.png"_s});
}

struct CounterCase
{
    const char *name;
    NamingOptions::Style style;
    // The text the recogniser gives, before the style is applied; it is not a file name.
    QString suggestion;
    // Files in the folder before the shot arrives, whose names are taken.
    QStringList present;
    QString expected;
};
// The fixture is a plain test class, so the parameter comes in through WithParamInterface, not
// through TestWithParam.
class ShotEngineCounters : public ShotEngineTest, public ::testing::WithParamInterface<CounterCase> {};
TEST_P(ShotEngineCounters, TakeTheFirstFreeNumberInTheStylesForm)
{
    for (const QString &name : GetParam().present)
        writePng(shots() + u'/' + name);
    text = {GetParam().suggestion};
    ShotEngine &e = makeEngine();
    // Works on a copy of the current options and sets them as a whole, so the fields not touched
    // keep their values.
    NamingOptions options = e.options();
    options.includeApp = false;
    options.style = GetParam().style;
    e.setOptions(options);
    e.start();
    screenshots.everyImage = false;
    // With everyImage on, the files in present would be up for renaming too and could free the
    // very names they are meant to block.
    screenshots.names = {u"Screenshot from 2026-12-17 08-00-00.png"_s};
    shot();
    settle();
    ASSERT_EQ(e.history().size(), 1);
    EXPECT_EQ(e.history().constFirst().newName, GetParam().expected);
}
// Counting begins at 2, since the plain name stands for the first, and the number is joined by the
// style's separator: "Budget Review 3" with a space, "budget-review-2" with a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Styles, ShotEngineCounters,
    ::testing::Values(CounterCase{"title_case", NamingOptions::Style::TitleCase, u"Budget Review"_s,
                                  {u"Budget Review.png"_s, u"Budget Review 2.png"_s}, u"Budget Review 3.png"_s},
                      CounterCase{"hyphens", NamingOptions::Style::Hyphens, u"Budget Review"_s, {u"budget-review.png"_s},
                                  u"budget-review-2.png"_s},
                      CounterCase{"a_folder_takes_the_name", NamingOptions::Style::Hyphens, u"Budget Review"_s, {},
                                  u"budget-review.png"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// The file itself holds "budget-review.png", so that name counts as taken and the next free one is
// 2. The rename is not skipped just because the name would already fit.
TEST_F(ShotEngineTest, ASuggestionEqualToTheFilesOwnNameGetsTheNumberedForm)
{
    makeEngine().start();
    screenshots.everyImage = false;
    screenshots.names = {u"budget-review.png"_s};
    text = {u"Budget Review"_s};
    shot(u"budget-review.png"_s);
    settle();
    EXPECT_EQ(files(), QStringList{u"budget-review-2.png"_s});
}

TEST_F(ShotEngineTest, TheHundredAndFirstRenameDropsTheOldest)
{
    // A history of 150 records is loaded whole; the next rename cuts it to 100.
    QList<RenameRecord> old;
    // Newest first, each a second older than the one before, as the engine keeps them.
    for (int i = 0; i < 150; ++i)
        old << RenameRecord{QUuid::createUuid(), shots(), u"a%1.png"_s.arg(i), u"b%1.png"_s.arg(i),
                            clock.now().addSecs(-i), NamingMethod::Text, false, std::nullopt};
    QDir().mkpath(support());
    QFile out(historyPath());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(RenameHistory::encode(old));
    out.close();

    ShotEngine &e = makeEngine();
    // The history is loaded when the engine is made, before start().
    EXPECT_EQ(e.history().size(), 150);
    e.start();
    shot();
    settle();
    ASSERT_EQ(e.history().size(), 100);
    EXPECT_EQ(e.history().constFirst().newName, u"quarterly-budget-review.png"_s);
    // The new record takes the first place, which leaves 99 for the old ones, numbers 0 to 98.
    EXPECT_EQ(e.history().constLast().id, old.at(98).id);
    const QJsonArray saved = historyJson();
    EXPECT_EQ(saved.size(), 100);
    EXPECT_EQ(saved.first().toObject().value(u"newName"_s).toString(), u"quarterly-budget-review.png"_s);
}

TEST_F(ShotEngineTest, UndoRestoresTheNameOnceAndTakesTheNextFreeNameWhenItIsTaken)
{
    ShotEngine &e = makeEngine();
    e.start();
    shot();
    settle();
    const QUuid id = e.history().constFirst().id;
    // A second file now has the old name, so undo can't give it back without overwriting that
    // file.
    writePng(shots() + u"/Screenshot from 2026-12-17 08-00-00.png"_s); // the old name is taken again

    EXPECT_TRUE(e.undo(id));
    EXPECT_EQ(files(), (QStringList{u"Screenshot from 2026-12-17 08-00-00-2.png"_s, u"Screenshot from 2026-12-17 08-00-00.png"_s}));
    EXPECT_TRUE(e.history().constFirst().undone);
    // The record takes over the name the file really got, so the history tells where it is now.
    EXPECT_EQ(e.history().constFirst().originalName, u"Screenshot from 2026-12-17 08-00-00-2.png"_s);
    EXPECT_EQ(historyJson().first().toObject().value(u"undone"_s), QJsonValue(true));
    // A record can be undone once, and an id that is not in the history is refused without a
    // change.
    EXPECT_FALSE(e.undo(id));
    EXPECT_FALSE(e.undo(QUuid::createUuid()));
    // The count of renames is not lowered by an undo.
    EXPECT_EQ(e.stats().count(1), 1);

    // The restored file raises an event; it carries the marker, so it stays.
    screenshots.everyImage = false;
    settle();
    EXPECT_EQ(e.history().size(), 1);
    EXPECT_TRUE(QFile::exists(shots() + u"/Screenshot from 2026-12-17 08-00-00-2.png"_s));
}

TEST_F(ShotEngineTest, UndoLeavesAFileThatReplacedTheRenamedOne)
{
    ShotEngine &e = makeEngine();
    e.start();
    shot();
    settle();
    const QString renamed = shots() + u"/quarterly-budget-review.png"_s;
    // Removing the file takes its mark with it, so the new one has the expected name but nothing
    // that ties it to the record.
    ASSERT_TRUE(QFile::remove(renamed));
    writePng(renamed, 30); // the user's own file under that name
    EXPECT_FALSE(e.undo(e.history().constFirst().id));
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_FALSE(e.history().constFirst().undone);

    // One marked by another rename is not this record's file either.
    ASSERT_EQ(screenshots.setMarker(renamed, u"someone else.png"_s), Screenshots::MarkResult::Marked);
    // A mark alone is not enough: it must hold the earlier name from this very record.
    EXPECT_FALSE(e.undo(e.history().constFirst().id));
}

TEST_F(ShotEngineTest, UndoNeverUsesANameFromTheHistoryThatLeavesTheFolder)
{
    ShotEngine &e = makeEngine();
    e.start();
    shot();
    settle();
    // The history file is the user's to edit: a name with a path in it is refused.
    QJsonArray saved = historyJson();
    QJsonObject object = saved.first().toObject();
    // Climbs two folders up from Screenshots, so a rename that joined it to the folder unchecked
    // would put the file outside.
    object.insert(u"originalName"_s, u"../../escaped.png"_s);
    saved.replace(0, object);
    QFile out(historyPath());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(saved).toJson());
    out.close();
    // The mark is changed to match the edited record. Otherwise undo would refuse because the two
    // differ, and the check of the name itself would go untested.
    ASSERT_TRUE(screenshots.setMarker(shots() + u"/quarterly-budget-review.png"_s, u"../../escaped.png"_s) ==
                Screenshots::MarkResult::Marked);
    // The old engine has the true record in memory; only a new one reads the edited file.
    engine.reset();
    ShotEngine &reloaded = makeEngine();
    ASSERT_EQ(reloaded.history().size(), 1);
    EXPECT_FALSE(reloaded.undo(reloaded.history().constFirst().id));
    EXPECT_EQ(files(), QStringList{u"quarterly-budget-review.png"_s});
}

struct DamageCase
{
    const char *name;
    // The bytes of history.json. The word "sparse" is a sign to the test to make a huge file and
    // is not written itself.
    QByteArray content;
    int readable; // records that read and are carried on
};

// One sound record, as another run wrote it.
QByteArray soundRecord(const char *id, const char *newName)
{
    // In a raw string the backslashes stay as typed, so the JSON has the escaped slashes that the
    // engine writes. The id and the new name are the parts that vary.
    return QByteArray(R"({"id":")") + id + R"(","folder":"file:\/\/\/tmp\/","originalName":"a.png","newName":")" + newName
        + R"(","date":1,"method":"text","undone":false})";
}

// A history that does not read whole is never written over: the records that read are carried on,
// and the file itself is set aside, as it was, at the next save.
class ShotEngineDamagedHistory : public ShotEngineTest, public ::testing::WithParamInterface<DamageCase> {};
TEST_P(ShotEngineDamagedHistory, KeepsWhatReadsAndSetsTheFileAside)
{
    QDir().mkpath(support());
    {
        // The inner block closes the file before the engine is made; bytes still in QFile's buffer
        // would not be seen.
        QFile out(historyPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        if (GetParam().content == "sparse")
            ASSERT_TRUE(out.resize(50LL * 1024 * 1024)); // 50 MB of zeros, never read
        else
            out.write(GetParam().content);
    }
    ShotEngine &e = makeEngine();
    EXPECT_EQ(e.history().size(), GetParam().readable);
    e.start();
    shot();
    settle();
    const QJsonArray saved = historyJson();
    // One more than could be read: the shot just renamed, in front of the records carried on.
    ASSERT_EQ(saved.size(), GetParam().readable + 1);
    EXPECT_EQ(saved.first().toObject().value(u"newName"_s), u"quarterly-budget-review.png"_s);
    // A pattern, because the end of the name set aside is not fixed. Exactly one match shows that
    // the file was set aside once and not again at later saves.
    const QStringList aside = QDir(support()).entryList({u"history.json.damaged-*"_s});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(support() + u'/' + aside.first());
    if (GetParam().content == "sparse") {
        // For the huge file the size is proof enough, without reading 50 MB back.
        EXPECT_EQ(kept.size(), 50LL * 1024 * 1024);
    } else {
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), GetParam().content);
    }
}
// A bad record costs only itself as long as the JSON parses: missing_undone has three and keeps
// the two around the bad one. If the JSON breaks, nothing is kept: truncated loses the last 9
// bytes of its record, which ends inside "undone", and has no closing bracket, so its one record
// is lost. An object is valid JSON but not a list, and so also gives none.
INSTANTIATE_TEST_SUITE_P(
    Files, ShotEngineDamagedHistory,
    ::testing::Values(
        DamageCase{"missing_undone",
                   "[" + soundRecord("6F9619FF-8B86-D011-B42D-00C04FC964F0", "b.png")
                       + R"(,{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","folder":"file:\/\/\/tmp\/","originalName":"a.png","newName":"b.png","date":1,"method":"text"},)"
                       + soundRecord("6F9619FF-8B86-D011-B42D-00C04FC964F1", "c.png") + "]",
                   2},
        DamageCase{"wrong_types",
                   "[" + soundRecord("6F9619FF-8B86-D011-B42D-00C04FC964F0", "b.png")
                       + R"(,{"id":7,"folder":"file:\/\/\/tmp\/","originalName":"a.png","newName":"b.png","date":"yesterday","method":"text","undone":"no"}])",
                   1},
        DamageCase{"unknown_method",
                   R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","folder":"file:\/\/\/tmp\/","originalName":"a.png","newName":"b.png","date":1,"method":"magic","undone":false}])",
                   0},
        DamageCase{"truncated", "[" + soundRecord("6F9619FF-8B86-D011-B42D-00C04FC964F0", "b.png").chopped(9), 0},
        DamageCase{"not_json", "my screenshots, renamed", 0}, DamageCase{"an_object", "{}", 0},
        DamageCase{"fifty_megabytes_of_junk", "sparse", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A folder written with doubled slashes (by hand, or by another version) names the same folder,
// and is written back in a form that reads the same again.
TEST(RenameHistoryCodec, AFolderWithDoubledSlashesReadsBackAsTheSameFolder)
{
    for (const auto &[written, folder] : {std::pair{"file:\\/\\/\\/\\/", "/"}, std::pair{"file:\\/\\/\\/a\\/\\/b\\/\\/", "/a/b"}}) {
        const QByteArray json = R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","folder":")" + QByteArray(written)
            + R"(","originalName":"a.png","newName":"b.png","date":1,"method":"text","undone":false}])";
        const auto read = RenameHistory::decode(json);
        // complete() tells that no record was dropped; decode can also return a result that holds
        // only part of the file.
        ASSERT_TRUE(read && read->complete()) << written;
        EXPECT_EQ(read->records.constFirst().folder, QString::fromLatin1(folder));
        // The form written back may differ from the text above, so the records are compared and
        // not the bytes.
        const auto again = RenameHistory::decode(RenameHistory::encode(read->records));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->records, read->records) << written;
    }
}

TEST_F(ShotEngineTest, WithoutAttributesTheRenameIsKnownByTheFilesIdentity)
{
    // Plays a file system without user attributes, where the engine has to fall back on the file's
    // identity.
    screenshots.refuseMarkers = true;
    ShotEngine &e = makeEngine();
    e.start();
    shot();
    settle();
    ASSERT_EQ(e.history().size(), 1);
    const RenameRecord record = e.history().constFirst();
    EXPECT_EQ(record.identity, screenshots.identity(shots() + u"/quarterly-budget-review.png"_s));
    EXPECT_TRUE(historyJson().first().toObject().contains(u"identity"_s));
    // Not taken twice in this run, though unmarked.
    settle();
    EXPECT_EQ(e.history().size(), 1);

    // Reloaded from the file, undo still knows the file; a replaced file it leaves alone.
    engine.reset();
    // The record now comes from history.json, so the identity must survive being written and read
    // for undo to find the file.
    ShotEngine &reloaded = makeEngine();
    ASSERT_EQ(reloaded.history().constFirst().identity, record.identity);
    EXPECT_TRUE(reloaded.undo(record.id));
    EXPECT_EQ(files(), QStringList{u"Screenshot from 2026-12-17 08-00-00.png"_s});
}

TEST_F(ShotEngineTest, AShotWithoutTextIsKeptAndANewShotUnderTheSameNameIsStillNamed)
{
    ShotEngine &e = makeEngine();
    e.start();
    text.clear();
    const QString path = shot();
    settle();
    EXPECT_EQ(e.lastSkipped(), u"Kept Screenshot from 2026-12-17 08-00-00.png: no readable text"_s);
    // Counts the readings actually made, which shows the difference between a shot read again and
    // one passed by.
    EXPECT_EQ(recognizer.recognized, 1);
    settle();
    EXPECT_EQ(recognizer.recognized, 1); // known by its identity, not read again

    // The user deletes it and a new shot comes under the same name.
    ASSERT_TRUE(QFile::remove(path));
    // Written under another name and moved into place, so the shot appears complete. It is a
    // different file with the same name, and a memory kept by name alone would pass it by.
    writePng(path + u".tmp"_s, 40);
    ASSERT_TRUE(QFile::rename(path + u".tmp"_s, path));
    text = {u"Harbour Lights"_s};
    settle();
    EXPECT_EQ(files(), QStringList{u"harbour-lights.png"_s});
    // A successful rename clears the note about the shot that was kept.
    EXPECT_FALSE(e.lastSkipped());
}

TEST_F(ShotEngineTest, WatchesAFolderThatAppearsLaterAndNeedsAccessOnlyWhenNoneCanBeWatched)
{
    // The constructor made this folder; without it the engine falls back to Pictures, the second
    // in the list.
    ASSERT_TRUE(QDir(shots()).removeRecursively());
    ShotEngine &e = makeEngine();
    EXPECT_EQ(e.folder(), pictures());
    e.start();
    EXPECT_EQ(e.status(), ShotEngine::Status::Watching);
    ASSERT_TRUE(QDir().mkpath(shots())); // GNOME makes it at its first shot
    // The event in Pictures makes the engine notice the new folder; the next one, fired by
    // settle(), already comes from Screenshots.
    watcher.fire(pictures());
    shot();
    settle();
    EXPECT_EQ(files(), QStringList{u"quarterly-budget-review.png"_s});

    screenshots.folderList = {dir.path() + u"/nowhere/Shots"_s};
    engine.reset();
    ShotEngine &missing = makeEngine();
    missing.start();
    EXPECT_EQ(missing.status(), ShotEngine::Status::NoAccess);
    EXPECT_EQ(missing.noAccessText(), u"Screenshots are saved to "_s + dir.path()
                                          + u"/nowhere/Shots. That folder doesn't exist yet. Check the folder and its "
                                            u"permissions in your file manager, then try again."_s)
        << missing.noAccessText().toStdString();
    missing.revealFolderParent(); // the nearest folder that exists
    // Neither "Shots" nor "nowhere" exists, so the search goes up two levels to the test's own
    // directory.
    EXPECT_EQ(workspace.revealed, QList<QStringList>{{dir.path()}});
    QDir().mkpath(dir.path() + u"/nowhere/Shots"_s);
    // The same engine looks at the folders again; it needs no restart once the folder is there.
    missing.retry();
    EXPECT_EQ(missing.status(), ShotEngine::Status::Watching);
}

TEST_F(ShotEngineTest, OptionsAndThePauseAreReadFromAndSavedToTheSettings)
{
    prefs.setValue(u"includeApp"_s, false);
    prefs.setValue(u"style"_s, u"titleCase"_s);
    prefs.setValue(u"paused"_s, true);
    prefs.setValue(u"includeDate"_s, u"yes"_s); // not a boolean: the default applies
    ShotEngine &e = makeEngine();
    EXPECT_FALSE(e.options().includeApp);
    EXPECT_FALSE(e.options().includeDate);
    EXPECT_TRUE(e.options().useAppleIntelligence);
    EXPECT_EQ(e.options().style, NamingOptions::Style::TitleCase);
    EXPECT_EQ(e.status(), ShotEngine::Status::Paused);
    // Changing one option saves them all: the last key checked below was not set by this test, yet
    // it is in the settings afterwards with its default.
    e.setIncludeDate(true);
    EXPECT_EQ(prefs.value(u"includeDate"_s), QJsonValue(true));
    EXPECT_EQ(prefs.value(u"includeApp"_s), QJsonValue(false));
    EXPECT_EQ(prefs.value(u"style"_s), QJsonValue(u"titleCase"_s));
    EXPECT_EQ(prefs.value(u"useAppleIntelligence"_s), QJsonValue(true));
}

TEST_F(ShotEngineTest, TheAppInFrontBeginsTheName)
{
    // Two words, so the prefix goes through the style as well and becomes "web-browser". The
    // options are left at their defaults, which include the app.
    app = u"Web Browser"_s;
    ShotEngine &e = makeEngine();
    e.start();
    shot();
    settle();
    EXPECT_EQ(files(), QStringList{u"web-browser-quarterly-budget-review.png"_s});
}

}
