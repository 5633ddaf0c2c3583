#include "CleanJournal.h"
#include "TabuloTestFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class CleanTest : public TabuloTestFolder
{
protected:
    QByteArray images(const QByteArray &name = {}) const { return desk("Images") + (name.isEmpty() ? "" : "/" + name); }
    QByteArray documents(const QByteArray &name = {}) const
    {
        return desk("Documents") + (name.isEmpty() ? "" : "/" + name);
    }
    QString recordFile() const { return support() + u"/last-clean.json"_s; }
    QJsonObject recordOnDisk() const
    {
        QFile f(recordFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

// Makes a folder that nobody, root included, can add to.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QByteArray &path) : m_path(path)
    {
        QDir().mkpath(QFile::decodeName(path));
        if (::geteuid() != 0) {
            ::chmod(path.constData(), 0555);
            return;
        }
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        m_immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
            && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0)
            ::close(fd);
    }
    ~ReadOnlyFolder()
    {
        ::chmod(m_path.constData(), 0755);
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    bool works() const { return ::geteuid() != 0 || m_immutable; }

private:
    QByteArray m_path;
    bool m_immutable = false;
};

TEST_F(CleanTest, CleanMovesRecordsAndUndoPutsEverythingBack)
{
    write(desk("a.png"));
    write(desk("b.pdf"));
    write(desk("caf\xe9.txt"));
    write(desk("song.mp3"));
    QDir().mkpath(QFile::decodeName(documents())); // already there: not the clean's to undo

    cleaner().clean();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(3, 0, 0));
    EXPECT_TRUE(exists(images("a.png")));
    EXPECT_EQ(read(documents("caf\xe9.txt")), desk("caf\xe9.txt"));
    EXPECT_EQ(cleaner().scan().total(), 0);
    EXPECT_EQ(cleaner().stats().count(1), 3);
    ASSERT_TRUE(cleaner().lastClean());
    EXPECT_EQ(cleaner().lastClean()->createdFolders, QList<QByteArray>{images()});
    EXPECT_EQ(cleaner().lastClean()->source, QFile::encodeName(desktop()));
    EXPECT_EQ(cleaner().lastClean()->date, platform.clock().now());

    const QJsonObject json = recordOnDisk();
    EXPECT_TRUE(json[u"date"_s].isDouble());
    EXPECT_EQ(json[u"createdFolders"_s].toArray().first().toString(), u"file://"_s + desktop() + u"/Images/"_s);
    EXPECT_EQ(json[u"source"_s].toString(), u"file://"_s + desktop() + u"/"_s);
    EXPECT_EQ(json[u"moves"_s].toArray().at(2)[u"to"_s].toString(), u"file://"_s + desktop() + u"/Documents/caf%E9.txt"_s);
    EXPECT_FALSE(QFile::exists(support() + u"/last-clean.journal"_s));

    // The record survives a restart.
    dropCleaner();
    ASSERT_TRUE(cleaner().lastClean());
    EXPECT_EQ(cleaner().lastClean()->moves.size(), 3);

    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(3, 0));
    EXPECT_EQ(read(desk("caf\xe9.txt")), desk("caf\xe9.txt"));
    EXPECT_TRUE(exists(desk("a.png")));
    EXPECT_FALSE(exists(images()));
    EXPECT_TRUE(exists(documents()));
    EXPECT_FALSE(cleaner().lastClean());
    EXPECT_FALSE(QFile::exists(recordFile()));
    EXPECT_EQ(cleaner().scan().total(), 3);
    EXPECT_EQ(cleaner().stats().count(1), 0); // put back, so no longer tidied today
    EXPECT_EQ(cleaner().stats().total(), 0);

    cleaner().undo(); // nothing left to undo
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(3, 0));
}

TEST_F(CleanTest, CollidingNamesGetANumberAndComeBackUnderTheirOwnName)
{
    write(desk("scan.pdf"), "first");
    cleaner().clean();
    write(desk("scan.pdf"), "second");
    write(desk("site.tar.gz.pdf"), "x");
    write(documents("site.tar.gz.pdf"), "y");
    cleaner().clean();
    EXPECT_EQ(read(documents("scan 2.pdf")), "second");
    EXPECT_EQ(read(documents("site.tar.gz 2.pdf")), "x");

    write(desk("scan.pdf"), "new"); // the place is taken again: nothing is replaced
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(2, 0));
    EXPECT_EQ(read(desk("scan.pdf")), "new");
    EXPECT_EQ(read(desk("scan 2.pdf")), "second");
    EXPECT_EQ(read(documents("scan.pdf")), "first");
}

TEST_F(CleanTest, AFileInTheWayOfARuleFolderFailsOnlyThatGroup)
{
    write(desk("Images"), "a file");
    write(desk("a.png"));
    write(desk("b.jpg"));
    write(desk("c.pdf"));
    cleaner().clean();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(1, 2, 0));
    EXPECT_EQ(read(desk("Images")), "a file");
    EXPECT_TRUE(exists(documents("c.pdf")));
    EXPECT_TRUE(exists(desk("a.png")));
}

// The parents a clean made for a deep custom folder are its to undo too, when left empty.
TEST_F(CleanTest, ADeepCustomFolderIsMadeWithItsParentsAndUndoRemovesThoseLeftEmpty)
{
    QList<SortRule> list = rules().rules();
    list[0].customDestination = u"~/Pictures/2025/Sorted"_s;
    list[1].customDestination = u"~/Archive/Papers/Sorted"_s;
    rules().setRules(list);
    const QByteArray pictures = QFile::encodeName(home()) + "/Pictures";
    QDir().mkpath(QFile::decodeName(pictures)); // the user's already
    write(desk("a.png"));
    write(desk("b.pdf"));
    cleaner().clean();
    const QByteArray archive = QFile::encodeName(home()) + "/Archive";
    EXPECT_TRUE(exists(pictures + "/2025/Sorted/a.png"));
    EXPECT_EQ(cleaner().lastClean()->createdFolders,
              (QList<QByteArray>{pictures + "/2025", pictures + "/2025/Sorted", archive, archive + "/Papers",
                                 archive + "/Papers/Sorted"}));
    write(archive + "/notes.txt", "the user's, added since");
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(2, 0));
    EXPECT_FALSE(exists(pictures + "/2025"));
    EXPECT_TRUE(exists(pictures));
    EXPECT_FALSE(exists(archive + "/Papers"));
    EXPECT_EQ(read(archive + "/notes.txt"), "the user's, added since");
    EXPECT_FALSE(cleaner().lastClean());
}

// A relative destination from a hand-edited file lies inside the folder being cleaned; one that
// leads out moves nothing, neither beside that folder nor beside the program's working folder.
TEST_F(CleanTest, ARelativeDestinationLandsInsideTheFolderOrMovesNothing)
{
    const QString workingFolder = QDir::currentPath();
    QDir().mkpath(home() + u"/work"_s);
    ASSERT_TRUE(QDir::setCurrent(home() + u"/work"_s));
    QList<SortRule> list = rules().rules();
    list[0].customDestination = u"Sorted/images"_s;
    list[1].customDestination = u"../escaped-documents"_s;
    rules().setRules(list);
    write(desk("a.png"));
    write(desk("b.pdf"));
    cleaner().clean();
    QDir::setCurrent(workingFolder);
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(1, 0, 0));
    EXPECT_TRUE(exists(desk("Sorted/images/a.png")));
    EXPECT_TRUE(exists(desk("b.pdf")));
    EXPECT_FALSE(exists(QFile::encodeName(home()) + "/escaped-documents"));
    EXPECT_FALSE(exists(QFile::encodeName(home()) + "/work/escaped-documents"));
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(1, 0));
    EXPECT_FALSE(exists(desk("Sorted")));
}

TEST_F(CleanTest, UndoKeepsTheUsersFilesInCreatedFolders)
{
    write(desk("a.png"));
    write(desk("b.pdf"));
    cleaner().clean();
    write(images("mine.png"), "the user's");
    write(documents(".directory"), "view settings");
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(2, 0));
    EXPECT_EQ(read(images("mine.png")), "the user's");
    // Only hidden files left: the folder goes to the Trash, not away.
    EXPECT_FALSE(exists(documents()));
    EXPECT_EQ(platform.fakeTrash().items(), QStringList{u"Documents"_s});
    EXPECT_EQ(read(QFile::encodeName(platform.fakeTrash().filesFolder()) + "/Documents/.directory"), "view settings");
    EXPECT_FALSE(cleaner().lastClean());
}

TEST_F(CleanTest, CreatedFoldersAreUndoneDeepestFirst)
{
    QList<SortRule> list = rules().rules();
    list[1].customDestination = u"~/Desktop/Images/Papers"_s; // inside the Images folder
    rules().setRules(list);
    write(desk("a.png"));
    write(desk("b.pdf"));
    cleaner().clean();
    ASSERT_EQ(cleaner().lastClean()->createdFolders.size(), 2);
    cleaner().undo();
    EXPECT_FALSE(exists(images()));
    EXPECT_TRUE(platform.fakeTrash().items().isEmpty());
}

TEST_F(CleanTest, TrashedInstallersComeBackWithoutLeavingARecordInTheTrash)
{
    write(desk("Tool-2.1.dmg"));
    write(desk("Gone-1.0.dmg"));
    write(desk("a.png"));
    installApp(u"tool"_s, u"Tool"_s);
    installApp(u"gone"_s, u"Gone"_s);
    cleaner().setTrashesInstalledInstallers(true);
    cleaner().clean();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(1, 0, 2));
    EXPECT_EQ(platform.fakeTrash().records().size(), 2);

    // The user empties one of them from the Trash.
    QFile::remove(platform.fakeTrash().filesFolder() + u"/Gone-1.0.dmg"_s);
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(2, 1));
    EXPECT_TRUE(exists(desk("Tool-2.1.dmg")));
    EXPECT_TRUE(exists(desk("a.png")));
    EXPECT_EQ(platform.fakeTrash().records(), QStringList{u"Gone-1.0.dmg.trashinfo"_s});
    // The missing item cannot come back: the record goes with the rest.
    EXPECT_FALSE(cleaner().lastClean());
    EXPECT_FALSE(QFile::exists(recordFile()));
}

TEST_F(CleanTest, InstallersTheTrashRefusesCountAsFailed)
{
    write(desk("Tool-2.1.dmg"));
    installApp(u"tool"_s, u"Tool"_s);
    cleaner().setTrashesInstalledInstallers(true);
    platform.fakeTrash().failing = true;
    cleaner().clean();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(0, 1, 0));
    EXPECT_FALSE(cleaner().lastClean());
    EXPECT_FALSE(QFile::exists(recordFile()));
}

// Undo moves back only the file it moved: a new file under the old name is the user's.
TEST_F(CleanTest, UndoLeavesAFileThatIsNoLongerTheOneMoved)
{
    write(desk("a.png"), "original");
    write(desk("b.png"), "other");
    cleaner().clean();
    QFile::remove(QFile::decodeName(images("a.png")));
    write(images("a.png"), "replaced by the user");
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(1, 1));
    EXPECT_EQ(read(images("a.png")), "replaced by the user");
    EXPECT_FALSE(exists(desk("a.png")));
    // The file that was moved is gone: nothing is left to undo.
    EXPECT_FALSE(cleaner().lastClean());
}

// An item that cannot move back for now (its folder is locked) stays in the record; one that is
// gone does not, so the record goes once the rest is back.
TEST_F(CleanTest, OnlyItemsThatMayStillComeBackStayInTheRecord)
{
    write(desk("a.png"));
    write(desk("b.pdf"));
    write(desk("c.pdf"));
    cleaner().clean();
    QFile::remove(QFile::decodeName(documents("c.pdf")));
    {
        ReadOnlyFolder locked(images());
        if (!locked.works())
            GTEST_SKIP() << "this file system cannot make a folder read-only for root";
        cleaner().undo();
        EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(1, 2));
        ASSERT_TRUE(cleaner().lastClean());
        ASSERT_EQ(cleaner().lastClean()->moves.size(), 1);
        EXPECT_EQ(cleaner().lastClean()->moves.first().from, desk("a.png"));
        EXPECT_TRUE(QFile::exists(recordFile()));
    }
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(1, 0));
    EXPECT_TRUE(exists(desk("a.png")));
    EXPECT_FALSE(exists(images()));
    EXPECT_FALSE(cleaner().lastClean());
    EXPECT_FALSE(QFile::exists(recordFile()));
}

TEST_F(CleanTest, AReadOnlyDestinationFailsItsFilesAndKeepsTheLastRecord)
{
    write(desk("old.pdf"));
    cleaner().clean();
    const CleanRecord before = *cleaner().lastClean();
    write(desk("a.png"));
    write(desk("b.png"));
    ReadOnlyFolder folder(images());
    if (!folder.works())
        GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    cleaner().clean();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(0, 2, 0));
    EXPECT_TRUE(exists(desk("a.png")));
    EXPECT_EQ(*cleaner().lastClean(), before);
    EXPECT_EQ(CleanRecord::fromJson(read(QFile::encodeName(recordFile()))), before);
}

TEST_F(CleanTest, RecordFilesAreReadByTheirRequiredMembers)
{
    const auto load = [&](const QByteArray &json) {
        write(QFile::encodeName(recordFile()), json);
        dropCleaner();
        return cleaner().lastClean();
    };
    const QByteArray move = R"({"from":"file:///d/a%20b.png","to":"file:///d/Images/a%20b.png"})";
    const auto full = load(R"({"date":1,"moves":[)" + move + R"(],"createdFolders":["file:///d/Images/"],"x":2})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->moves.first().from, "/d/a b.png");
    EXPECT_EQ(full->createdFolders.first(), "/d/Images");
    EXPECT_FALSE(full->source);
    EXPECT_EQ(full->date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC));
    EXPECT_FALSE(load(R"({"date":1,"moves":[)" + move + "]}"));
    EXPECT_FALSE(load(R"({"date":1,"moves":[{"from":"file:///a"}],"createdFolders":[]})"));

    // Written back as read.
    EXPECT_EQ(CleanRecord::fromJson(full->toJson()), full);
}

TEST_F(CleanTest, UndoWorksFromMemoryWhenTheRecordFileWasRemovedByHand)
{
    write(desk("a.png"));
    cleaner().clean();
    QFile::remove(recordFile());
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(1, 0));
    EXPECT_TRUE(exists(desk("a.png")));
}

TEST_F(CleanTest, ACleanWithNothingToMoveChangesNothing)
{
    write(desk("song.mp3"));
    cleaner().clean();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::idle());
    EXPECT_FALSE(QFile::exists(support() + u"/last-clean.journal"_s));
}

// The suite and the stand-alone app share the record: each sees what the other did.
TEST_F(CleanTest, TwoAppsOnOneRecordFollowEachOther)
{
    write(desk("a.png"));
    auto other = makeCleaner();
    cleaner().clean();
    EXPECT_FALSE(other->lastClean());
    other->undo(); // reads the record the first one wrote
    EXPECT_EQ(other->status(), DesktopCleaner::Status::undone(1, 0));
    EXPECT_TRUE(exists(desk("a.png")));
    cleaner().undo(); // its record in memory is stale: nothing is touched
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(1, 0, 0));
    EXPECT_FALSE(cleaner().lastClean());
    EXPECT_TRUE(exists(desk("a.png")));
}

// The other app holds the record: the clean tries again on the scheduler, touching nothing
// meanwhile, and gives up after a while.
TEST_F(CleanTest, ACleanTriesAgainWhileTheOtherAppHoldsTheRecord)
{
    write(desk("a.png"));
    cleaner();
    auto held = std::make_optional<CleanJournal::Lock>(CleanJournal(support()).tryLock());
    ASSERT_TRUE(held->held());
    cleaner().clean();
    EXPECT_TRUE(cleaner().isBusy());
    platform.fakeScheduler().advance(DesktopCleaner::lockWaitSeconds / 2);
    EXPECT_TRUE(exists(desk("a.png")));
    EXPECT_FALSE(QFile::exists(support() + u"/last-clean.journal"_s));
    held.reset();
    platform.fakeScheduler().advance(DesktopCleaner::lockRetrySeconds);
    EXPECT_FALSE(cleaner().isBusy());
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(1, 0, 0));

    held.emplace(CleanJournal(support()).tryLock());
    cleaner().undo();
    platform.fakeScheduler().advance(DesktopCleaner::lockWaitSeconds + 1);
    EXPECT_FALSE(cleaner().isBusy());
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(1, 0, 0));
    EXPECT_TRUE(exists(images("a.png")));
}

// Without a journal a clean cut short could not be undone: the clean does not start.
TEST_F(CleanTest, ACleanIsRefusedWhenItsJournalCannotBeMade)
{
    write(desk("a.png"));
    write(desk("b.pdf"));
    QDir().mkpath(support() + u"/last-clean.journal"_s); // a folder in its place
    cleaner().clean();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(0, 2, 0));
    EXPECT_TRUE(exists(desk("a.png")));
    EXPECT_FALSE(exists(images()));
    EXPECT_FALSE(cleaner().lastClean());
}

// Files whose own name is free go back first; the one whose name was taken gets the next number.
TEST_F(CleanTest, UndoPutsBackFilesWhoseNameIsFreeFirst)
{
    write(desk("x 2.png"), "second");
    write(desk("x.png"), "first");
    cleaner().clean();
    ASSERT_EQ(cleaner().lastClean()->moves.size(), 2);
    write(desk("x.png"), "the user's new one");
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(2, 0));
    EXPECT_EQ(read(desk("x 2.png")), "second");
    EXPECT_EQ(read(desk("x 3.png")), "first");
    EXPECT_EQ(read(desk("x.png")), "the user's new one");
}

// A record damaged or edited by hand: undo acts only inside the folder that was cleaned, the
// rules' folders and the Trash.
TEST_F(CleanTest, ARecordNamingPathsOutsideTheFolderChangesNothingOutsideIt)
{
    const QByteArray homePath = QFile::encodeName(home());
    write(homePath + "/.ssh/id_rsa", "key");
    write(homePath + "/notes.txt", "the user's notes");
    write(homePath + "/Projects/.git", "hidden only");
    QDir().mkpath(QFile::decodeName(homePath + "/Empty"));
    write(images("mine.png"), "moved by the clean");
    write(images("e.png"), "escapes by dot-dot");
    write(images("l.png"), "escapes by a link");
    QDir().mkpath(QFile::decodeName(homePath + "/Elsewhere"));
    ASSERT_EQ(::symlink((homePath + "/Elsewhere").constData(), desk("link").constData()), 0);

    CleanRecord record;
    record.date = platform.clock().now();
    record.source = QFile::encodeName(desktop());
    record.moves = {
        {desk("stolen"), homePath + "/.ssh/id_rsa", {}},           // would pull a file in
        {homePath + "/notes.txt.out", images("mine.png"), {}},     // would put a file out
        {desk("../escaped.png"), images("e.png"), {}},             // out by ".."
        {desk("link/l.png"), images("l.png"), {}},                 // out through a link
        {desk("Images/../../notes.txt"), images("mine.png"), {}},  // out by ".." again
        {desk("mine.png"), images("mine.png"), {}},                // the one real move
    };
    record.createdFolders = {homePath + "/Projects", homePath + "/Empty", desk("../Empty"), images()};
    write(QFile::encodeName(recordFile()), record.toJson());
    dropCleaner();
    ASSERT_TRUE(cleaner().lastClean());

    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(1, 5));
    EXPECT_EQ(read(homePath + "/.ssh/id_rsa"), "key");
    EXPECT_FALSE(exists(desk("stolen")));
    EXPECT_EQ(read(homePath + "/notes.txt"), "the user's notes");
    EXPECT_FALSE(exists(homePath + "/notes.txt.out"));
    EXPECT_FALSE(exists(homePath + "/escaped.png"));
    EXPECT_FALSE(exists(homePath + "/Elsewhere/l.png"));
    EXPECT_EQ(read(homePath + "/Projects/.git"), "hidden only");
    EXPECT_TRUE(exists(homePath + "/Empty"));
    EXPECT_EQ(read(desk("mine.png")), "moved by the clean");
    EXPECT_TRUE(platform.fakeTrash().items().isEmpty());
    EXPECT_FALSE(cleaner().lastClean());
}

// A journal left by a clean cut short: the move under way is finished or undone, half-made
// copies and the Trash's records of places never reached go, and lines naming places a clean
// of that folder never uses are ignored.
TEST_F(CleanTest, RecoveryFinishesOrUndoesTheMoveUnderWay)
{
    const QByteArray homePath = QFile::encodeName(home());
    write(desk("copied.png"), "whole");                 // copied across, not yet removed
    write(images("copied.png"), "whole");
    struct stat original {};
    ASSERT_EQ(::stat(desk("copied.png").constData(), &original), 0);
    const struct timespec times[2] = {original.st_atim, original.st_mtim}; // a copy keeps the time
    ASSERT_EQ(::utimensat(AT_FDCWD, images("copied.png").constData(), times, 0), 0);
    write(images(".copied.png.quillo-abc"), "half");    // an older attempt's half-made copy
    write(images("moved.png"), "moved");                // moved, its done line lost
    write(desk("waiting.dmg"), "installer");            // its place in the Trash taken, not reached
    const auto place = platform.fakeTrash().reserve(QFile::decodeName(desk("waiting.dmg")), {});
    ASSERT_TRUE(place);
    write(homePath + "/.outside.png.quillo-x", "not ours");
    write(homePath + "/outside.png", "not ours either");

    const auto url = [](const QByteArray &path) { return CleanRecord::fileUrl(path); };
    QByteArray journal;
    const auto line = [&](const QJsonObject &object) { journal += QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; };
    const auto move = [&](int index, const QByteArray &from, const QByteArray &to) {
        line({{u"move"_s, index}, {u"from"_s, url(from)}, {u"to"_s, url(to)}});
    };
    line({{u"begin"_s, 1}, {u"source"_s, CleanRecord::fileUrl(QFile::encodeName(desktop()), true)}});
    line({{u"folder"_s, CleanRecord::fileUrl(images(), true)}});
    line({{u"move"_s, 0}, {u"from"_s, url(desk("waiting.dmg"))}, {u"to"_s, url(QFile::encodeName(place->file))},
          {u"info"_s, url(QFile::encodeName(place->info))}});
    move(1, desk("copied.png"), images("copied.png"));
    move(2, desk("moved.png"), images("moved.png"));
    move(3, desk("x.png"), homePath + "/outside.png");
    move(4, homePath + "/outside.png", images("o.png"));
    move(5, desk("y.png"), homePath + "/outside.png");
    journal += R"({"mo)"; // torn by the kill
    write(QFile::encodeName(support() + u"/last-clean.journal"_s), journal);

    ASSERT_TRUE(cleaner().lastClean());
    const CleanRecord &record = *cleaner().lastClean();
    ASSERT_EQ(record.moves.size(), 1);
    EXPECT_EQ(record.moves.first().from, desk("moved.png"));
    EXPECT_EQ(record.createdFolders, QList<QByteArray>{images()});
    EXPECT_EQ(read(desk("copied.png")), "whole");
    EXPECT_FALSE(exists(images("copied.png")));
    EXPECT_FALSE(exists(images(".copied.png.quillo-abc")));
    EXPECT_EQ(read(desk("waiting.dmg")), "installer");
    EXPECT_TRUE(platform.fakeTrash().records().isEmpty());
    EXPECT_EQ(read(homePath + "/.outside.png.quillo-x"), "not ours");
    EXPECT_EQ(read(homePath + "/outside.png"), "not ours either");
    EXPECT_FALSE(QFile::exists(support() + u"/last-clean.journal"_s));

    cleaner().undo();
    EXPECT_EQ(read(desk("moved.png")), "moved");
    EXPECT_FALSE(exists(images()));
}

} // namespace
