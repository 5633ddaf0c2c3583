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

TEST_F(CleanTest, ADeepCustomFolderIsMadeWithItsParentsButOnlyItIsUndone)
{
    QList<SortRule> list = rules().rules();
    list[0].customDestination = u"~/Pictures/2025/Sorted"_s;
    rules().setRules(list);
    write(desk("a.png"));
    cleaner().clean();
    const QByteArray sorted = QFile::encodeName(home()) + "/Pictures/2025/Sorted";
    EXPECT_TRUE(exists(sorted + "/a.png"));
    EXPECT_EQ(cleaner().lastClean()->createdFolders, QList<QByteArray>{sorted});
    cleaner().undo();
    EXPECT_FALSE(exists(sorted));
    EXPECT_TRUE(exists(QFile::encodeName(home()) + "/Pictures/2025"));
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
    // The failed item stays for a later undo.
    ASSERT_TRUE(cleaner().lastClean());
    EXPECT_EQ(cleaner().lastClean()->moves.size(), 1);
    EXPECT_TRUE(QFile::exists(recordFile()));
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
    ASSERT_TRUE(cleaner().lastClean());
    EXPECT_EQ(cleaner().lastClean()->moves.first().from, desk("a.png"));
    EXPECT_EQ(cleaner().lastClean()->createdFolders, QList<QByteArray>{images()});

    // Put back by hand: the next undo finds it home and is done.
    QFile::remove(QFile::decodeName(images("a.png")));
    ASSERT_EQ(::link(desk("b.png").constData(), images("x").constData()), 0); // keep b's inode busy
    ::unlink(images("x").constData());
    cleaner().undo();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::undone(0, 1));
}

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

TEST_F(CleanTest, ACleanWaitsWhileTheOtherAppHoldsTheRecord)
{
    write(desk("a.png"));
    std::atomic<bool> locked = false;
    std::atomic<bool> journalSeen = false;
    std::thread holder([&] {
        CleanJournal journal(support());
        const CleanJournal::Lock lock = journal.lock(1);
        locked = lock.held();
        for (int i = 0; i < 30; ++i) {
            journalSeen = journalSeen || QFile::exists(journal.journalPath()) || QFile::exists(journal.recordPath());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    while (!locked)
        std::this_thread::yield();
    cleaner().clean();
    holder.join();
    EXPECT_FALSE(journalSeen);
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::cleaned(1, 0, 0));
}

} // namespace
