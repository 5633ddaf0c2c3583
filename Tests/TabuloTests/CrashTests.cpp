#include "TabuloTestFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Children that clean a Desktop of their own (see CleanChild.cpp), and the proof afterwards.
class CrashTest : public TabuloTestFolder
{
protected:
    QTemporaryDir dir;
    QByteArray childRoot() const { return QFile::encodeName(dir.path()); }
    QByteArray desktopPath() const { return childRoot() + "/home/Desktop"; }
    QString childSupport() const { return dir.path() + u"/data/Tabulo"_s; }
    QString trashFolder = dir.path() + u"/Trash"_s;
    std::optional<QTemporaryDir> m_shm; // a Trash on another file system, where a test wants one

    QList<QByteArray> makeFiles(int count)
    {
        QList<QByteArray> names;
        for (int i = 0; i < count; ++i) {
            names << "file-" + QByteArray::number(i) + (i % 2 ? ".txt" : ".png");
            write(desktopPath() + '/' + names.last(), "content of " + names.last());
        }
        return names;
    }

    std::unique_ptr<QProcess> start(const QString &when, bool installers = false)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, dir.path() + u"/home"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, dir.path() + u"/config"_s);
        environment.insert(u"XDG_DATA_HOME"_s, dir.path() + u"/data"_s);
        process->setProcessEnvironment(environment);
        QStringList arguments{dir.path(), trashFolder, when};
        if (installers)
            arguments << u"installers"_s;
        process->start(QStringLiteral(TABULO_CLEAN_CHILD), arguments);
        EXPECT_TRUE(process->waitForStarted(30000));
        return process;
    }

    // Polls with a generous deadline: the machine may be busy.
    template<typename Condition>
    static bool waitFor(Condition condition)
    {
        QDeadlineTimer deadline(120000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    static char processState(qint64 pid)
    {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return '?';
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
    }

    // The next start of the tool on the same folders and Trash, as the user would open it.
    std::unique_ptr<DesktopCleaner> reopen()
    {
        Platform::Services services;
        auto clock = std::make_unique<FakeClock>();
        services.scheduler = std::make_unique<FakeScheduler>(*clock);
        services.clock = std::move(clock);
        services.systemInfo = std::make_unique<FakeSystemInfo>();
        services.paths = std::make_unique<FakePaths>();
        services.settings = std::make_unique<FakeSettingsStores>();
        services.folderWatcher = std::make_unique<FakeFolderWatcher>();
        services.trash = std::make_unique<FakeTrash>(trashFolder);
        services.appCatalog = std::make_unique<FakeAppCatalog>();
        m_childPlatform = std::make_unique<Platform>(std::move(services));
        m_childRules = std::make_unique<RuleStore>(childSupport(), m_childPlatform->paths());
        return std::make_unique<DesktopCleaner>(*m_childRules, dir.path() + u"/home/Desktop"_s, defaults, childSupport(),
                                                *m_childPlatform, QStringList{appFolder()}, CleanerWorker::Mode::Inline);
    }

    // Every file is in exactly one place, whole; the number sorted away.
    int checkEachFileOnce(const QList<QByteArray> &names)
    {
        int sorted = 0;
        for (const QByteArray &name : names) {
            const QByteArray folder = name.endsWith(".txt") ? "/Documents/" : "/Images/";
            const bool atHome = exists(desktopPath() + '/' + name);
            const bool away = exists(desktopPath() + folder + name);
            EXPECT_NE(atHome, away) << name.constData();
            EXPECT_EQ(read(desktopPath() + (away ? folder : "/") + name), "content of " + name);
            sorted += away;
        }
        return sorted;
    }

    void expectAllHome(const QList<QByteArray> &names)
    {
        for (const QByteArray &name : names)
            ASSERT_EQ(read(desktopPath() + '/' + name), "content of " + name) << name.constData();
        EXPECT_FALSE(exists(desktopPath() + "/Documents"));
        EXPECT_FALSE(exists(desktopPath() + "/Images"));
    }

private:
    std::unique_ptr<Platform> m_childPlatform;
    std::unique_ptr<RuleStore> m_childRules;
};

// A clean killed half way must lose nothing, and its journal must undo what it did.
TEST_F(CrashTest, ACleanKilledMidwayLosesNothingAndUndoesFully)
{
    constexpr int fileCount = 2000;
    const QList<QByteArray> names = makeFiles(fileCount);
    auto child = start(u"kill-after-%1"_s.arg(fileCount / 3));
    ASSERT_TRUE(child->waitForFinished(120000));
    ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << "the clean ended before it was killed";

    const int sorted = checkEachFileOnce(names);
    EXPECT_GE(sorted, fileCount / 3);
    EXPECT_LT(sorted, fileCount);
    EXPECT_TRUE(QFile::exists(childSupport() + u"/last-clean.journal"_s));

    // The next start turns the journal into the record, and undo restores every moved file.
    auto cleaner = reopen();
    ASSERT_TRUE(cleaner->lastClean());
    EXPECT_EQ(cleaner->lastClean()->moves.size(), sorted);
    EXPECT_FALSE(QFile::exists(childSupport() + u"/last-clean.journal"_s));
    EXPECT_TRUE(QFile::exists(childSupport() + u"/last-clean.json"_s));
    cleaner->undo();
    EXPECT_EQ(cleaner->status(), DesktopCleaner::Status::undone(sorted, 0));
    expectAllHome(names);
    EXPECT_FALSE(cleaner->lastClean());
}

// Two cleans at once (the suite and the stand-alone app): the one holding the record is killed
// mid-clean; the waiting one recovers its moves, scans again, cleans the rest, and one record
// holds both, so one undo restores every file.
TEST_F(CrashTest, AWaitingCleanKeepsTheMovesOfTheKilledOneAndOneUndoRestoresBoth)
{
    constexpr int fileCount = 600;
    const QList<QByteArray> names = makeFiles(fileCount);
    auto first = start(u"stop-after-%1"_s.arg(fileCount / 3));
    ASSERT_TRUE(waitFor([&] { return processState(first->processId()) == 'T' || first->state() == QProcess::NotRunning; }));
    ASSERT_EQ(first->state(), QProcess::Running) << "the first clean ended before it was stopped";

    auto second = start(u"never"_s);
    ASSERT_TRUE(waitFor([&] {
        second->waitForReadyRead(50); // reads what the child wrote
        return second->canReadLine() || second->state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(second->readLine().trimmed(), "waiting");
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_TRUE(second->waitForFinished(120000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().constData();

    // Everything was sorted by one clean or the other, nothing twice, nothing lost.
    EXPECT_EQ(checkEachFileOnce(names), fileCount);
    auto cleaner = reopen();
    ASSERT_TRUE(cleaner->lastClean());
    EXPECT_EQ(cleaner->lastClean()->moves.size(), fileCount);
    cleaner->undo();
    EXPECT_EQ(cleaner->status(), DesktopCleaner::Status::undone(fileCount, 0));
    expectAllHome(names);
    EXPECT_FALSE(cleaner->lastClean());
    EXPECT_FALSE(QFile::exists(childSupport() + u"/last-clean.json"_s));
}

// Killed while an installer goes to the Trash (as soon as its place there is reserved, after the
// move, or in a copy): recovery finishes or undoes that move, removes a half-made copy and the
// Trash's record of a place never reached, and undo brings the installer back with no record left
// in the Trash.
struct TrashKillCase
{
    const char *name;
    QString when;
    bool acrossFileSystems; // the Trash on /dev/shm, so the installer is copied there
};

class CrashWhileTrashing : public CrashTest, public ::testing::WithParamInterface<TrashKillCase> {};

TEST_P(CrashWhileTrashing, UndoBringsTheInstallerBack)
{
    if (GetParam().acrossFileSystems) {
        struct stat here {}, shm {};
        if (::stat("/dev/shm", &shm) != 0 || ::stat(childRoot().constData(), &here) != 0 || here.st_dev == shm.st_dev)
            GTEST_SKIP() << "no second file system (/dev/shm) on this machine";
        m_shm.emplace(u"/dev/shm/tabulo-trash-XXXXXX"_s);
        trashFolder = m_shm->path();
    }
    const QByteArray installer = desktopPath() + "/Tool-2.1.dmg";
    // Large enough that a copy across file systems is under way for a while.
    QByteArray content(GetParam().acrossFileSystems ? 64 << 20 : 1024, 'i');
    content[7] = 'x';
    write(installer, content);
    // The app comes to its folder after the installer was made.
    write(QFile::encodeName(dir.path()) + "/applications/tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\n");
    write(desktopPath() + "/a.png", "picture");

    auto child = start(GetParam().when, true);
    ASSERT_TRUE(child->waitForFinished(120000));
    ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << "the clean ended before it was killed";

    FakeTrash trash(trashFolder);
    auto cleaner = reopen();
    // No half-made copy, and a record in the Trash only beside its file.
    for (const QString &item : trash.items())
        EXPECT_FALSE(item.startsWith(u'.')) << item.toStdString();
    for (const QString &record : trash.records())
        EXPECT_TRUE(trash.items().contains(record.chopped(10))) << record.toStdString();

    if (cleaner->lastClean())
        cleaner->undo();
    EXPECT_EQ(read(installer), content);
    EXPECT_EQ(read(desktopPath() + "/a.png"), "picture");
    EXPECT_TRUE(trash.items().isEmpty());
    EXPECT_TRUE(trash.records().isEmpty());
    EXPECT_FALSE(cleaner->lastClean());
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashWhileTrashing,
                         ::testing::Values(TrashKillCase{"at_the_reservation", u"kill-at-reservation"_s, false},
                                           TrashKillCase{"after_the_move", u"kill-after-1"_s, false},
                                           TrashKillCase{"in_a_copy_across_file_systems", u"kill-in-copy"_s, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
