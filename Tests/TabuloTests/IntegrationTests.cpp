/*
 * Runs the cleaner and the package readers against the real Linux services: the Trash, inotify,
 * timers and the packages' own tools. The fixture redirects the user's data folder before a test
 * builds its backends, and mixes real services with fakes where the machine's state would get in
 * the way. Results arrive through the event loop, so the tests spin it until a condition holds or
 * a time limit passes. Tests that need an outside program skip themselves when it is not
 * installed.
 */
#include "FreedesktopTrash.h"
#include "InotifyFolderWatcher.h"
#include "TabuloTestFolder.h"
#include "TimerScheduler.h"
#include "XdgAppCatalog.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs a program to its end, or for at most 30 seconds, and returns its normal output followed by
// its error output. A program that cannot start gives empty text, so callers check the text or the
// files it should have made.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The real backends, with the user's data folder (and so the home Trash) inside the test's folder.
class LinuxBackendsTest : public TabuloTestFolder
{
protected:
    void SetUp() override
    {
        // Saved before it is overwritten, so that TearDown can put it back; the environment is
        // shared by the whole test process.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(platform.paths().dataHome()));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedDataHome); }

    // Builds a platform whose scheduler, folder watcher, trash and app catalog are real, while
    // clock, system information, paths and settings stay fake. The caller owns it and must keep it
    // alive longer than a cleaner that uses it.
    std::unique_ptr<Platform> linuxPlatform()
    {
        Platform::Services services;
        auto clock = std::make_unique<FakeClock>();
        services.scheduler = std::make_unique<TimerScheduler>();
        services.clock = std::move(clock);
        services.systemInfo = std::make_unique<FakeSystemInfo>();
        services.paths = std::make_unique<FakePaths>();
        services.settings = std::make_unique<FakeSettingsStores>();
        services.folderWatcher = std::make_unique<InotifyFolderWatcher>();
        services.trash = std::make_unique<FreedesktopTrash>();
        services.appCatalog = std::make_unique<XdgAppCatalog>();
        return std::make_unique<Platform>(std::move(services));
    }

private:
    QByteArray m_savedDataHome;
};

TEST_F(LinuxBackendsTest, CleanAndUndoLeaveNoOrphanInTheTrash)
{
    if (QStandardPaths::findExecutable(u"trash-list"_s).isEmpty())
        GTEST_SKIP() << "trash-cli is not installed";
    // Declared before the cleaner, so it is destroyed after it.
    auto real = linuxPlatform();
    write(desk("Tool-2.1.dmg"));
    write(desk("a.png"));
    installApp(u"tool"_s, u"Tool"_s);
    // The cleaner as the app runs it: its file work on its worker thread, the results handed back.
    DesktopCleaner cleaner(rules(), desktop(), defaults, support(), *real, QStringList{appFolder()});
    cleaner.setTrashesInstalledInstallers(true);
    // The setter returns before the worker has finished, so the scan is awaited. Cleaning before
    // it arrived would not yet know that the installer belongs to an installed app.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleaner.scan().installed.size() == 1; }, 60000));
    cleaner.clean();
    // Busy is set before clean() returns; otherwise the wait that follows could end at once,
    // before the work was done.
    EXPECT_TRUE(cleaner.isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cleaner.isBusy(); }, 60000));
    // The picture is filed under its rule and the installer goes to the Trash.
    ASSERT_EQ(cleaner.status(), DesktopCleaner::Status::cleaned(1, 0, 1));
    const QString trash = platform.paths().dataHome() + u"/Trash"_s;
    EXPECT_TRUE(run(u"trash-list"_s, {}).contains(desktop() + u"/Tool-2.1.dmg"_s));
    EXPECT_TRUE(cleaner.lastClean()->moves.first().to.startsWith(QFile::encodeName(trash) + "/files/"));

    cleaner.undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cleaner.isBusy(); }, 60000));
    // Both moves are taken back, the filed picture as well as the trashed installer.
    EXPECT_EQ(cleaner.status(), DesktopCleaner::Status::undone(2, 0));
    EXPECT_TRUE(exists(desk("Tool-2.1.dmg")));
    EXPECT_FALSE(run(u"trash-list"_s, {}).contains(desktop()));
    // The Trash keeps a record in info for each item in files. Undo has to remove the record along
    // with the item, or trash-list would go on showing a file that is no longer there.
    EXPECT_TRUE(QDir(trash + u"/info"_s).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(trash + u"/files"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(LinuxBackendsTest, ABurstOfAThousandFilesGivesOneScan)
{
    auto real = linuxPlatform();
    DesktopCleaner cleaner(rules(), desktop(), defaults, support(), *real, QStringList{}, CleanerWorker::Mode::Inline);
    cleaner.rescan();
    ASSERT_TRUE(cleaner.isWatching());
    // Attached after the first scan, so that scan's signal is not counted.
    QSignalSpy spy(&cleaner, &DesktopCleaner::changed);
    // The loop does not return to the event loop, so the notices pile up and are first handled in
    // spy.wait() below.
    for (int i = 0; i < 1000; ++i)
        write(desk("burst-" + QByteArray::number(i) + ".png"));
    EXPECT_TRUE(spy.wait(3000));
    // Leaves time for a second scan to show itself; without this pause the count of 1 would prove
    // little.
    QTest::qWait(600);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(cleaner.scan().total(), 1000);
}

TEST_F(LinuxBackendsTest, WatchesEndWithTheirHandleAndReportTheFolderGoing)
{
    InotifyFolderWatcher watcher;
    int calls = 0;
    auto watch = watcher.watch(desktop(), [&] { ++calls; });
    ASSERT_TRUE(watch);
    // A folder that does not exist gives an empty handle instead of a watch that stays silent.
    EXPECT_FALSE(watcher.watch(root() + u"/missing"_s, [] {}));
    write(desk("a.png"));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 2000);
    // inotify reports a rename within one folder as two events, yet the callback runs once.
    QFile::rename(desktop() + u"/a.png"_s, desktop() + u"/b.png"_s);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 2000);

    QDir(desktop()).removeRecursively();
    // Removing the folder deletes its file as well and may be reported in several steps, so the
    // test asks for at least one more call.
    QTRY_VERIFY_WITH_TIMEOUT(calls >= 3, 2000);
    // Dropping the handle ends the watch. The folder is then made again at the same path, to show
    // that nothing picks it up anew.
    watch.reset();
    QDir().mkpath(desktop());
    write(desk("c.png"));
    const int before = calls;
    // Spins the event loop, so that a call still waiting would be delivered and counted.
    QTest::qWait(100);
    EXPECT_EQ(calls, before);
}

TEST_F(LinuxBackendsTest, PackageNamesComeFromThePackagesOwnReaders)
{
    if (QStandardPaths::findExecutable(u"dpkg-deb"_s).isEmpty())
        GTEST_SKIP() << "dpkg-deb is not installed";
    const QString build = root() + u"/pkg"_s;
    // The smallest package that dpkg-deb will build: a control file and no contents.
    write(QFile::encodeName(build) + "/DEBIAN/control",
          "Package: photo-tool\nVersion: 1.0\nArchitecture: all\nMaintainer: Nobody <n@example.org>\n"
          "Description: test\n");
    const QString deb = desktop() + u"/Photo Tool 1.0.deb"_s;
    // Root is recorded as the owner inside the package, so the build needs no special rights.
    run(u"dpkg-deb"_s, {u"--root-owner-group"_s, u"--build"_s, build, deb});
    ASSERT_TRUE(QFile::exists(deb));
    // A name that looks like an option reaches the reader as a path, never as an option.
    const QString dashed = desktop() + u"/--version.deb"_s;
    QFile::copy(deb, dashed);
    write(desk("flathub.flatpakref"), "[Flatpak Ref]\nTitle=Photo\nName=org.example.Photo\nBranch=stable\n");
    write(desk("broken.deb"), "not a package");

    XdgAppCatalog catalog;
    EXPECT_EQ(catalog.packageName(deb), u"photo-tool"_s);
    EXPECT_EQ(catalog.packageName(dashed), u"photo-tool"_s);
    // The name comes from the Name line, not from the Title.
    EXPECT_EQ(catalog.packageName(desktop() + u"/flathub.flatpakref"_s), u"org.example.Photo"_s);
    // An unreadable package gives no name, so the file's own name is left to be matched.
    EXPECT_EQ(catalog.packageName(desktop() + u"/broken.deb"_s), std::nullopt);
    // Both folders lie under the data folder that SetUp put in the environment.
    EXPECT_TRUE(catalog.applicationFolders().contains(platform.paths().dataHome() + u"/applications"_s));
    EXPECT_TRUE(catalog.applicationFolders().contains(platform.paths().dataHome() + u"/flatpak/exports/share/applications"_s));
}

} // namespace
