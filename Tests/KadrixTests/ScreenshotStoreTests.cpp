/*
 * Drives a ScreenshotStore from a screenshot file landing in a folder to its entry, thumbnail and
 * line in history.json, and checks what restarts, renames, deletions and damaged history do to
 * them. Most tests share one fixture: they put real files in place, fire a folder event by hand,
 * then move fake time past the waits before looking at the entries. The store is built on first
 * use, so whatever it reads while being built, such as a prepared history.json, has to be there
 * before the first store() call. Two parameterised suites build their own store, for the stored
 * limit and the displayed folder.
 */
#include "EventWait.h"
#include "FakeClock.h"
#include "FakeFolderWatcher.h"
#include "FakeScheduler.h"
#include "FakeScreenshots.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"
#include "ScreenshotStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The store on folders in the build tree (real files, birth times and inodes), with the folder
// events, the clock and the settings faked.
class ScreenshotStoreTest : public ::testing::Test
{
protected:
    // The watched folder has to exist before start(), because a folder that is missing then gives
    // NoAccess instead of a watch.
    ScreenshotStoreTest()
    {
        QDir().mkpath(shots());
        screenshots.folderList = {shots()};
    }

    QString shots() const { return root.filePath(u"home/Pictures/Screenshots"_s); }
    QString support() const { return root.filePath(u"data/Kadrix"_s); }
    QString trash() const { return root.filePath(u"data/Trash"_s); }
    QString shot(const QString &name) const { return QDir(shots()).filePath(name); }

    // Builds the store on the first call and returns the same one afterwards, so limit counts only
    // on that call: store(5).start() followed by store() keeps the limit of 5. After relaunch()
    // the next call builds a new one.
    ScreenshotStore &store(std::optional<int> limit = std::nullopt)
    {
        if (!m_store)
            m_store = std::make_unique<ScreenshotStore>(
                ScreenshotStore::Services{screenshots, watcher, settings, clock, scheduler}, support(),
                root.filePath(u"home"_s), trash(), limit, startedAt);
        return *m_store;
    }
    // Drops the store but keeps the files, fakes and startedAt, so the next store() call has only
    // what was saved on disk to start from.
    void relaunch() { m_store.reset(); }

    static void writePicture(const QString &path, QSize size = {64, 40}, const char *format = "PNG")
    {
        // ASSERT_TRUE returns from this helper alone; after a failed save the calling test is
        // marked failed but runs on.
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        ASSERT_TRUE(image.save(path, format));
    }
    static void writeBytes(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(mode));
        file.write(bytes);
    }
    // A folder event, its debounce and one stability reading apart: a settled file is taken.
    void settle()
    {
        // Firing only starts the debounce, so both waits have to pass in fake time. The extra 0.01
        // carries the clock beyond the second deadline instead of stopping on it.
        watcher.fire(shots());
        scheduler.advance(ScreenshotStore::debounce + ScreenshotStore::stableInterval + 0.01);
    }
    QStringList names()
    {
        QStringList out;
        for (const ShotEntry &entry : store().entries())
            out << entry.fileName();
        return out;
    }
    // Reads the file from disk, not the store's memory, so it shows what was really saved. A file
    // that is missing or does not parse gives an empty array.
    QJsonArray history() const
    {
        QFile file(QDir(support()).filePath(u"history.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    // Waits through EventWait with a limit of 10000, since advancing the fake scheduler is not
    // what brings a thumbnail.
    bool waitForThumbnail(const QUuid &id)
    {
        return EventWait::until([&] { return store().hasThumbnail(id); }, 10000);
    }

    // Removed with everything in it when the fixture goes. Trash and watched folders both lie
    // under it, so the tests can move files between them with a plain rename.
    QTemporaryDir root{QStringLiteral(QUILLO_BINARY_DIR "/kadrix-store-XXXXXX")};
    FakeScreenshots screenshots;
    FakeFolderWatcher watcher;
    FakeSettingsStore settings;
    FakeClock clock;
    // Holds on to the clock, so it has to be declared after it.
    FakeScheduler scheduler{clock};
    // Real time, not the fake clock's: it is compared with the birth times of real files, and is
    // set before a test writes its first picture.
    QDateTime startedAt = QDateTime::currentDateTime();

private:
    // Declared last so that it is destroyed first: the store is given the watcher, settings, clock
    // and scheduler above and must not outlive them.
    std::unique_ptr<ScreenshotStore> m_store;
};

TEST_F(ScreenshotStoreTest, NewScreenshotIsTakenSavedAndThumbnailed)
{
    store().start();
    EXPECT_EQ(store().status(), ScreenshotStore::Status::Watching);
    writePicture(shot(u"Screenshot from 2026-12-17 10-00-00.png"_s), {1280, 802});
    watcher.fire(shots());
    // Stops just short of the debounce, to show that the event alone takes nothing. The next
    // advance crosses it and adds one stability reading.
    scheduler.advance(0.29);
    EXPECT_TRUE(store().entries().empty());
    scheduler.advance(0.02 + ScreenshotStore::stableInterval);
    ASSERT_EQ(names(), QStringList{u"Screenshot from 2026-12-17 10-00-00.png"_s});

    const ShotEntry entry = store().entries().front();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(entry.path).constData(), &st), 0);
    EXPECT_EQ(entry.fileID, QString::number(qint32(st.st_dev)) + u':' + QString::number(st.st_ino)); // as stat(2) has them
    EXPECT_LE(entry.added.msecsTo(clock.now()), 20); // when it was taken

    const QJsonArray saved = history();
    ASSERT_EQ(saved.size(), 1);
    // The saved id is upper case without braces, while QUuid's own text is lower case with them.
    EXPECT_EQ(saved[0].toObject().value(u"id"_s).toString(), entry.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(saved[0].toObject().value(u"fileID"_s).toString(), entry.fileID);

    ASSERT_TRUE(waitForThumbnail(entry.id));
    // 1280 by 802 comes down by half to 640 by 401, so the proportions are kept.
    EXPECT_EQ(store().thumbnail(entry.idText()).size(), QSize(640, 401));
}

TEST_F(ScreenshotStoreTest, HistoryIsCompactWithEscapedSlashesInItsKeyOrder)
{
    store().start();
    writePicture(shot(u"a.png"_s));
    settle();
    QFile file(store().historyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // QJsonObject keeps its keys sorted, which would put "added" first, and Qt's writer leaves
    // slashes alone. These checks pin an output that differs from it in both: id comes first and
    // "/" is written as "\/".
    EXPECT_TRUE(bytes.startsWith("[{\"id\":\""));
    EXPECT_LT(bytes.indexOf("\"path\""), bytes.indexOf("\"bookmark\""));
    EXPECT_LT(bytes.indexOf("\"fileID\""), bytes.indexOf("\"added\""));
    // Compact output has no spaces of its own, but the build path may bring some in, so the check
    // applies only when the folder's path has none.
    EXPECT_FALSE(bytes.contains(' ') && !shots().contains(u' '));
    EXPECT_TRUE(bytes.contains("\\/a.png"));

    // The entries are there without start(): the new store reads them from history.json, with no
    // scan involved.
    relaunch();
    EXPECT_EQ(names(), QStringList{u"a.png"_s});
}

TEST_F(ScreenshotStoreTest, OneSecondWindowBeforeTheStore)
{
    writePicture(shot(u"recent.png"_s));
    writePicture(shot(u"older.png"_s));
    // Both files were really written just now, so their creation times are overridden to fall
    // either side of the limit: 500 ms before startedAt is accepted, 1500 ms before is not.
    screenshots.createdOverride.insert(u"recent.png"_s, startedAt.addMSecs(-500));
    screenshots.createdOverride.insert(u"older.png"_s, startedAt.addMSecs(-1500));
    store().start();
    settle();
    // A second scan shows that the older file stays refused and the recent one is not taken twice.
    settle();
    EXPECT_EQ(names(), QStringList{u"recent.png"_s});
}

TEST_F(ScreenshotStoreTest, ExtensionsAndHiddenFiles)
{
    store().start();
    writePicture(shot(u"Shot.PNG"_s));
    writePicture(shot(u"photo.JPEG"_s), {64, 40}, "JPEG");
    // The content is a sound PNG, so only the .gif name can rule it out. The upper case names
    // above show that the extension is matched without regard to case.
    writePicture(shot(u"shot.gif"_s), {64, 40}, "PNG");
    writePicture(shot(u".hidden.png"_s));
    settle();
    scheduler.advance(1.0);
    const QStringList taken = names();
    // Compared as sets, because the order depends on creation times, which this test does not fix.
    EXPECT_EQ(QSet<QString>(taken.begin(), taken.end()), (QSet<QString>{u"Shot.PNG"_s, u"photo.JPEG"_s}));
}

TEST_F(ScreenshotStoreTest, NonScreenshotIsAskedAgainAtEveryScan)
{
    screenshots.everyImage = false;
    store().start();
    writePicture(shot(u"holiday.png"_s));
    settle();
    settle();
    EXPECT_TRUE(names().isEmpty());
    // One file and two scans give two questions: a "no" is not remembered. That is what lets the
    // third scan take the file once the answer changes.
    EXPECT_EQ(screenshots.screenshotQuestions, 2);
    screenshots.names.insert(u"holiday.png"_s);
    settle();
    EXPECT_EQ(names(), QStringList{u"holiday.png"_s});
}

TEST_F(ScreenshotStoreTest, GrowingFileIsTakenOnceItStops)
{
    store().start();
    const QString path = shot(u"growing.png"_s);
    // These bytes are not an image, yet the file is taken in the end: settling is judged without
    // decoding the picture.
    writeBytes(path, QByteArray(100, 'x'));
    watcher.fire(shots());
    scheduler.advance(ScreenshotStore::debounce);
    // Each pass appends before the next reading, so no two readings agree: the size goes from 100
    // to 900 bytes in steps of 100. Only the interval after the loop sees 900 twice.
    for (int i = 0; i < 8; ++i) {
        writeBytes(path, QByteArray(100, 'y'), QIODevice::Append);
        scheduler.advance(ScreenshotStore::stableInterval);
    }
    EXPECT_TRUE(names().isEmpty());
    scheduler.advance(ScreenshotStore::stableInterval);
    EXPECT_EQ(names(), QStringList{u"growing.png"_s});
}

TEST_F(ScreenshotStoreTest, EmptyFileIsGivenUpThenTakenByALaterScan)
{
    store().start();
    const QString path = shot(u"empty.png"_s);
    writeBytes(path, {});
    watcher.fire(shots());
    // An empty file does not change either, but it does not count as settled. The scan keeps
    // waiting for content, is still running 4.9 s after the debounce and has ended by 5.1 s.
    scheduler.advance(ScreenshotStore::debounce + 4.9);
    EXPECT_EQ(store().scansRunning(), 1);
    scheduler.advance(0.2);
    EXPECT_EQ(store().scansRunning(), 0);
    EXPECT_TRUE(names().isEmpty());
    // Giving up must not mark the file as seen, or this later scan would pass it over.
    writePicture(path);
    settle();
    EXPECT_EQ(names(), QStringList{u"empty.png"_s});
}

TEST_F(ScreenshotStoreTest, NewestFirstByCreationTime)
{
    const QDateTime base = startedAt.addSecs(1);
    // Written in the order one, three, two and given times that match neither that order nor the
    // alphabet, so only sorting by creation time gives the expected list.
    for (const auto &[name, second] : {std::pair{u"one.png"_s, 1}, {u"three.png"_s, 3}, {u"two.png"_s, 2}}) {
        writePicture(shot(name));
        screenshots.createdOverride.insert(name, base.addSecs(second));
    }
    store().start();
    settle();
    scheduler.advance(1.0);
    EXPECT_EQ(names(), (QStringList{u"three.png"_s, u"two.png"_s, u"one.png"_s}));
}

TEST_F(ScreenshotStoreTest, ShotsOfOneMillisecondAreNewestByName)
{
    // With equal times the name decides, in descending order: shot-4 comes first and shot-0 last.
    // Without such a rule the order of these five would be open.
    const QDateTime same = startedAt.addSecs(1);
    QStringList newestFirst;
    for (int i = 0; i < 5; ++i) {
        const QString name = u"shot-%1.png"_s.arg(i);
        writePicture(shot(name));
        screenshots.createdOverride.insert(name, same);
        newestFirst.prepend(name);
    }
    store().start();
    settle();
    scheduler.advance(1.0);
    EXPECT_EQ(names(), newestFirst);
}

TEST_F(ScreenshotStoreTest, BurstOfEventsGivesOneScan)
{
    // With each image refused, the single file costs one question per scan, so the question
    // counter serves as a scan counter.
    screenshots.everyImage = false;
    writePicture(shot(u"a.png"_s));
    store().start();
    // Events come 0.1 s apart and each restarts the debounce, so nothing is scanned during the
    // full second. The last event is then 0.1 s old, and 0.21 s more takes it past the wait.
    for (int i = 0; i < 10; ++i) {
        watcher.fire(shots());
        scheduler.advance(0.1);
    }
    EXPECT_EQ(screenshots.screenshotQuestions, 0);
    scheduler.advance(0.21);
    EXPECT_EQ(screenshots.screenshotQuestions, 1);
}

TEST_F(ScreenshotStoreTest, SixthShotLeavesTheFiveNewest)
{
    store(5).start();
    for (int i = 1; i <= 5; ++i) {
        writePicture(shot(u"s%1.png"_s.arg(i)));
        settle();
    }
    const QUuid oldest = store().entries().back().id;
    // The thumbnail has to exist before the cut; otherwise its absence later would not show that
    // it was dropped with its entry.
    ASSERT_TRUE(waitForThumbnail(oldest));
    writePicture(shot(u"s6.png"_s));
    settle();
    EXPECT_EQ(names(), (QStringList{u"s6.png"_s, u"s5.png"_s, u"s4.png"_s, u"s3.png"_s, u"s2.png"_s}));
    EXPECT_FALSE(store().hasThumbnail(oldest));
    EXPECT_EQ(history().size(), 5);
}

TEST_F(ScreenshotStoreTest, LoweringTheLimitCutsAtOnceRaisingItOnlyStores)
{
    store(20).start();
    for (int i = 1; i <= 12; ++i)
        writePicture(shot(u"s%1.png"_s.arg(i, 2, 10, QLatin1Char('0'))));
    settle();
    // Twelve files need more fake time than the single reading settle() allows for.
    scheduler.advance(5.0);
    ASSERT_EQ(store().count(), 12);
    // Lowering the limit takes effect in the call itself, with no scan: the setting is stored, the
    // list cut from 12 to 5 and the history saved.
    store().setLimit(5);
    EXPECT_EQ(settings.value(ScreenshotStore::limitKey).toInteger(), 5);
    EXPECT_EQ(store().count(), 5);
    EXPECT_EQ(history().size(), 5);
    const int writes = settings.writes();
    // With the file deleted, a save would show by bringing it back. Raising the limit has to write
    // the setting once and leave entries and history alone; the shots already cut do not return.
    QFile::remove(store().historyPath());
    store().setLimit(20);
    EXPECT_EQ(settings.writes(), writes + 1);
    EXPECT_EQ(store().count(), 5);
    EXPECT_FALSE(QFile::exists(store().historyPath())); // nothing cut, nothing saved
}

// An undefined stored value stands for a setting that was never written; limit is what the store
// should then report.
struct LimitCase
{
    const char *name;
    QJsonValue stored;
    int limit;
};

class StoredLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(StoredLimit, ReadsTheSetting)
{
    QTemporaryDir dir(QStringLiteral(QUILLO_BINARY_DIR "/kadrix-limit-XXXXXX"));
    FakeScreenshots screenshots;
    FakeFolderWatcher watcher;
    FakeSettingsStore settings;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    if (!GetParam().stored.isUndefined())
        settings.setValue(ScreenshotStore::limitKey, GetParam().stored);
    ScreenshotStore store({screenshots, watcher, settings, clock, scheduler}, dir.path(), dir.path(), dir.path(),
                          std::nullopt, clock.now());
    EXPECT_EQ(store.limit(), GetParam().limit);
}

// Of these cases only the numbers 5, 10 and 20 are accepted as they are. Other numbers fall back
// to 10, and so does the string "5", which is not converted.
INSTANTIATE_TEST_SUITE_P(Cases, StoredLimit,
                         ::testing::Values(LimitCase{"absent", QJsonValue::Undefined, 10}, LimitCase{"zero", 0, 10},
                                           LimitCase{"seven", 7, 10}, LimitCase{"fifty", 50, 10},
                                           LimitCase{"five", 5, 5}, LimitCase{"ten", 10, 10},
                                           LimitCase{"twenty", 20, 20}, LimitCase{"text", u"5"_s, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScreenshotStoreTest, RenameInPlaceKeepsTheEntry)
{
    store().start();
    writePicture(shot(u"Screenshot.png"_s));
    settle();
    const ShotEntry before = store().entries().front();
    ASSERT_TRUE(waitForThumbnail(before.id));
    // The rename keeps the inode, and by that the store knows the file again. The entry keeps its
    // id, so the thumbnail stored under that id stays valid; only the path changes, in memory and
    // in history.json.
    ASSERT_TRUE(QFile::rename(shot(u"Screenshot.png"_s), shot(u"invoice-total.png"_s)));
    settle(); // the rename's own event: not a new shot
    ASSERT_EQ(store().count(), 1);
    EXPECT_EQ(store().entries().front().id, before.id);
    EXPECT_EQ(store().entries().front().path, shot(u"invoice-total.png"_s));
    EXPECT_TRUE(store().hasThumbnail(before.id));
    EXPECT_EQ(history()[0].toObject().value(u"path"_s).toString(), shot(u"invoice-total.png"_s));
}

TEST_F(ScreenshotStoreTest, TrashedAndDeletedShotsAreDropped)
{
    store().start();
    writePicture(shot(u"keep.png"_s));
    writePicture(shot(u"trashed.png"_s));
    writePicture(shot(u"deleted.png"_s));
    settle();
    scheduler.advance(1.0);
    ASSERT_EQ(store().count(), 3);
    // The trashed file still exists with its inode, so it is its place under Trash that makes it
    // gone; the deleted one is simply missing. No folder event is fired for either.
    QDir().mkpath(trash() + u"/files"_s);
    ASSERT_TRUE(QFile::rename(shot(u"trashed.png"_s), trash() + u"/files/trashed.png"_s));
    ASSERT_TRUE(QFile::remove(shot(u"deleted.png"_s)));
    // The paste shortcut's lookup re-checks the list first.
    EXPECT_FALSE(store().entry(1).has_value());
    // Index 0 is the newest entry still alive. The lookup also saved the shortened list, as the
    // history size below shows.
    EXPECT_EQ(store().entry(0)->fileName(), u"keep.png"_s);
    EXPECT_EQ(names(), QStringList{u"keep.png"_s});
    EXPECT_EQ(history().size(), 1);
    EXPECT_FALSE(store().entry(-1).has_value());
}

TEST_F(ScreenshotStoreTest, TrashFoldersCountAsGone)
{
    const QString uid = QString::number(::getuid());
    store();
    // The three places that count are the Trash folder given to the store and, on another volume,
    // .Trash-uid and .Trash/uid with the user's own id. The /media/usb paths are not created here,
    // so the path text has to be enough.
    EXPECT_TRUE(store().isInTrash(trash() + u"/files/a.png"_s));
    EXPECT_TRUE(store().isInTrash(u"/media/usb/.Trash-"_s + uid + u"/files/a.png"_s));
    EXPECT_TRUE(store().isInTrash(u"/media/usb/.Trash/"_s + uid + u"/files/a.png"_s));
    // A .Trash- folder whose suffix is not this user's id is an ordinary folder.
    EXPECT_FALSE(store().isInTrash(u"/media/usb/.Trash-0x/files/a.png"_s));
    EXPECT_FALSE(store().isInTrash(shot(u"a.png"_s)));
}

TEST_F(ScreenshotStoreTest, FileInAVolumeTrashIsNotResolved)
{
    store().start();
    writePicture(shot(u"a.png"_s));
    settle();
    // A watched folder that is itself inside a volume's Trash never gives a live file.
    const QString inTrash = root.filePath(u".Trash-"_s + QString::number(::getuid()) + u"/files"_s);
    QDir().mkpath(inTrash);
    ASSERT_TRUE(QFile::rename(shot(u"a.png"_s), inTrash + u"/a.png"_s));
    // Only the path is changed in this copy; the bookmark still carries the identity of the very
    // file now lying there. A match on identity is therefore not enough for url().
    ShotEntry moved = store().entries().front();
    moved.path = inTrash + u"/a.png"_s;
    EXPECT_FALSE(store().url(moved).has_value());
}

// One way of spoiling history.json. The file is made of before, a sound entry and after, joined as
// raw bytes, so the pieces also have to supply brackets and commas.
struct DamagedHistory
{
    const char *name;
    QByteArray before; // bytes before the sound entry ("sparse": 50 MB of zeros instead)
    QByteArray after;  // bytes after it
    bool keepsSound;   // the sound entry reads and is carried on
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ScreenshotStoreDamage : public ScreenshotStoreTest, public ::testing::WithParamInterface<DamagedHistory> {};

// A history that does not read whole is never written over: the entries that read are carried
// on, and the file is set aside as it was at the next save.
TEST_P(ScreenshotStoreDamage, KeepsWhatReadsAndSetsTheFileAside)
{
    const DamagedHistory &c = GetParam();
    writePicture(shot(u"old.png"_s));
    // An hour before startedAt is outside the window for new shots, so no scan can take old.png.
    // If it is listed, it came from the history.
    screenshots.createdOverride.insert(u"old.png"_s, startedAt.addSecs(-3600)); // from an earlier run
    const FileId identity = *screenshots.identity(shot(u"old.png"_s));
    // The path, bookmark and fileID all fit the real old.png, so the entry resolves once it is
    // read, and only the bytes around it can stop that.
    const QJsonObject sound{{u"id"_s, u"6F2C0A9E-1B7D-4C3A-9E8F-0123456789AB"_s},
                            {u"path"_s, shot(u"old.png"_s)},
                            {u"bookmark"_s, QString::fromLatin1(ShotBookmark{shot(u"old.png"_s), identity}.encoded().toBase64())},
                            {u"fileID"_s, ScreenshotStore::fileID(identity)},
                            {u"added"_s, 100.0}};
    QDir().mkpath(support());
    const QString path = QDir(support()).filePath(u"history.json"_s);
    const QByteArray bytes = c.before + QJsonDocument(sound).toJson(QJsonDocument::Compact) + c.after;
    if (c.before == "sparse") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing gives the file its 50 MB without writing them, and the gap reads as zeros.
        ASSERT_TRUE(file.resize(50LL * 1024 * 1024));
    } else {
        writeBytes(path, bytes);
    }
    store().start();
    EXPECT_EQ(names(), c.keepsSound ? QStringList{u"old.png"_s} : QStringList{});
    writePicture(shot(u"new.png"_s));
    // Taking the new shot causes the save that moves the damaged file aside, which is why the
    // aside copy is looked for only after this.
    settle();
    EXPECT_EQ(names(), c.keepsSound ? (QStringList{u"new.png"_s, u"old.png"_s}) : QStringList{u"new.png"_s});
    EXPECT_EQ(history().size(), c.keepsSound ? 2 : 1);
    const QStringList aside = QDir(support()).entryList({u"history.json.damaged-*"_s});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(support()).filePath(aside.first()));
    if (c.before == "sparse") {
        // The size is enough here and avoids reading 50 MB back; the other cases are compared byte
        // for byte.
        EXPECT_EQ(kept.size(), 50LL * 1024 * 1024);
    } else {
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
    }
}
// In the first three cases the array parses and only the bad neighbour is dropped: one lacks
// fileID, one has values of the wrong type, one a bookmark that is not base64. In the last three
// the file as a whole does not parse, so even the sound entry inside "truncated" is lost.
INSTANTIATE_TEST_SUITE_P(
    Files, ScreenshotStoreDamage,
    ::testing::Values(
        DamagedHistory{"missing_key",
                       R"([{"id":"6F2C0A9E-1B7D-4C3A-9E8F-0123456789AC","path":"\/x.png","bookmark":"e30=","added":1.0},)", "]", true},
        DamagedHistory{"wrong_types", "[", R"(,{"id":1,"path":["\/x.png"],"bookmark":"e30=","fileID":"1:2","added":"now"}])", true},
        DamagedHistory{"bookmark_not_base64", "[", R"(,{"id":"6F2C0A9E-1B7D-4C3A-9E8F-0123456789AC","path":"\/x.png","bookmark":"***","fileID":"1:2","added":1.0}])", true},
        DamagedHistory{"truncated", "[", R"(,{"id":"6F2C0A9E-1B7D-4C3A)", false},
        DamagedHistory{"not_json", "history: ", "", false},
        DamagedHistory{"fifty_megabytes_of_junk", "sparse", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScreenshotStoreTest, ReusedInodeIsANewFileNeverTheOldEntry)
{
    // A shot taken in an earlier run, since deleted; the new shot got its device and inode.
    writePicture(shot(u"new.png"_s));
    const FileId now = *screenshots.identity(shot(u"new.png"_s));
    // Same device and inode, but born 60 s earlier (60,000,000,000 ns): what an old file looks
    // like once its inode has been given out again.
    const FileId earlier{now.device, now.inode, now.birthNanoseconds - 60'000'000'000LL};
    QDir().mkpath(support());
    const ShotEntry old{QUuid::createUuid(), shot(u"old.png"_s), ShotBookmark{shot(u"old.png"_s), earlier}.encoded(),
                        ScreenshotStore::fileID(earlier), clock.now()};
    const QJsonObject object{{u"id"_s, old.idText()},
                             {u"path"_s, old.path},
                             {u"bookmark"_s, QString::fromLatin1(old.bookmark.toBase64())},
                             {u"fileID"_s, old.fileID},
                             {u"added"_s, 100.0}};
    // Has to be written before the first store() call below, which builds the store.
    writeBytes(QDir(support()).filePath(u"history.json"_s), QJsonDocument(QJsonArray{object}).toJson());
    EXPECT_FALSE(store().url(old).has_value()); // the same numbers, another file
    EXPECT_TRUE(store().entries().empty());
    store().start();
    settle();
    EXPECT_EQ(names(), QStringList{u"new.png"_s});
    // The fileID holds only device and inode, so the old and new files share it. The birth time
    // inside the bookmark is what tells them apart, and an equal fileID must not keep the new shot
    // from being taken.
    EXPECT_EQ(store().entries().front().fileID, old.fileID);
}

TEST_F(ScreenshotStoreTest, TakenOnceEvenAfterItsEntryWasCut)
{
    store(5).start();
    writePicture(shot(u"a.png"_s));
    settle();
    store().setLimit(5);
    ASSERT_TRUE(QFile::rename(shot(u"a.png"_s), shot(u"b.png"_s)));
    settle();
    EXPECT_EQ(store().count(), 1);
}

TEST_F(ScreenshotStoreTest, FolderThatCannotBeReadIsNoAccessUntilTryAgain)
{
    screenshots.folderList = {root.filePath(u"missing"_s)};
    store().start();
    EXPECT_EQ(store().status(), ScreenshotStore::Status::NoAccess);
    EXPECT_FALSE(store().isWatching());
    QDir().mkpath(root.filePath(u"missing"_s));
    // Creating the folder changes nothing by itself, since no watch is open to report it;
    // restart() looks at the folders again.
    store().restart();
    EXPECT_EQ(store().status(), ScreenshotStore::Status::Watching);
}

TEST_F(ScreenshotStoreTest, StartTwiceOpensOneWatchStopThenStartAFreshOne)
{
    store().start();
    store().start();
    // The second start() finds the store already watching and opens nothing. After stop() the
    // watch is gone, so the next start() has to open a new one and the count goes to 2.
    EXPECT_EQ(watcher.openedCount(), 1);
    store().stop();
    EXPECT_TRUE(watcher.watchedFolders().isEmpty());
    store().start();
    EXPECT_EQ(watcher.openedCount(), 2);
}

TEST_F(ScreenshotStoreTest, StopCancelsTheWaitingScan)
{
    store().start();
    writePicture(shot(u"a.png"_s));
    watcher.fire(shots());
    // No fake time passes between the event and stop(), so the scan is still waiting in its
    // debounce. Were it left scheduled, the advance below would run it on a stopped store.
    store().stop();
    scheduler.advance(2.0);
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(ScreenshotStoreTest, FolderMadeLaterIsWatchedFromTheNextScan)
{
    const QString pictures = root.filePath(u"home/Pictures"_s);
    const QString later = root.filePath(u"home/Pictures/Later"_s);
    // The folder that is missing comes first, yet the one that exists is still watched: one
    // missing folder does not stop the others. Pictures exists because the fixture made the
    // screenshots folder inside it.
    screenshots.folderList = {later, pictures};
    store().start();
    EXPECT_EQ(watcher.watchedFolders(), QStringList{pictures});
    QDir().mkpath(later);
    watcher.fire(pictures);
    // The debounce alone is enough: the scan opens watches for folders that have appeared without
    // waiting for a stability reading.
    scheduler.advance(ScreenshotStore::debounce);
    EXPECT_TRUE(watcher.watchedFolders().contains(later));
    writePicture(QDir(later).filePath(u"a.png"_s));
    watcher.fire(later);
    scheduler.advance(ScreenshotStore::debounce + ScreenshotStore::stableInterval + 0.01);
    EXPECT_EQ(names(), QStringList{u"a.png"_s});
}

// home is what the store is told the home folder is, folder is the single screenshot folder, and
// shown is the text expected for it.
struct FolderCase
{
    const char *name;
    QString home;
    QString folder;
    QString shown;
};

class DisplayFolder : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(DisplayFolder, HomeIsATildeOnWholeComponents)
{
    FakeScreenshots screenshots;
    screenshots.folderList = {GetParam().folder};
    FakeFolderWatcher watcher;
    FakeSettingsStore settings;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    QTemporaryDir dir(QStringLiteral(QUILLO_BINARY_DIR "/kadrix-display-XXXXXX"));
    ScreenshotStore store({screenshots, watcher, settings, clock, scheduler}, dir.path(), GetParam().home, dir.path(),
                          std::nullopt, clock.now());
    EXPECT_EQ(store.displayFolder(), GetParam().shown);
}

// "name_prefix" is the case a plain text comparison would get wrong: /home/anna starts with
// /home/ann but is not inside it. The last two need cleaned paths: the slash ending /home/me/ must
// not matter, and x/../Pictures becomes Pictures before home is replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFolder,
    ::testing::Values(FolderCase{"inside", u"/home/me"_s, u"/home/me/Pictures/Shots"_s, u"~/Pictures/Shots"_s},
                      FolderCase{"elsewhere", u"/home/me"_s, u"/media/data/Shots"_s, u"/media/data/Shots"_s},
                      FolderCase{"name_prefix", u"/home/ann"_s, u"/home/anna/Shots"_s, u"/home/anna/Shots"_s},
                      FolderCase{"home_itself", u"/home/me/"_s, u"/home/me"_s, u"~"_s},
                      FolderCase{"dots", u"/home/me"_s, u"/home/me/x/../Pictures"_s, u"~/Pictures"_s}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
