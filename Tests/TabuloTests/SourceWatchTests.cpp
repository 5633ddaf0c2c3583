/*
 * Checks where the cleaner takes its folder from and when it watches and rescans it. The watcher
 * and scheduler are fakes: a test fires events and advances time by hand, so no test really waits.
 * An event starts a 0.4 second delay, each further event starts it again, and the scan at its end
 * emits changed(). Watching begins with a scan, so most tests call rescan() before they fire
 * anything.
 */
#include "TabuloTestFolder.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class SourceTest : public TabuloTestFolder
{
protected:
    FakeFolderWatcher &watcher() { return platform.fakeFolderWatcher(); }
    FakeScheduler &scheduler() { return platform.fakeScheduler(); }
};

TEST_F(SourceTest, TheSourceComesFromTheArgumentTheSettingOrTheDesktop)
{
    EXPECT_EQ(cleaner().source(), desktop());
    EXPECT_EQ(rules().source(), desktop());
    EXPECT_EQ(cleaner().sourceKind(), DesktopCleaner::SourceKind::Desktop);
    EXPECT_FALSE(cleaner().isWatching()); // no scan yet
    // The stored folder is read when a cleaner is made, so the old one has to go before the
    // setting changes.
    dropCleaner();

    // The ~ is expanded, the ".." step is resolved and the trailing slash is dropped, which leaves
    // Inbox directly under home.
    defaults.setValue(u"SourceFolderPath"_s, u"~/Projects/../Inbox/"_s);
    EXPECT_EQ(cleaner().source(), home() + u"/Inbox"_s);
    EXPECT_EQ(rules().source(), home() + u"/Inbox"_s);
    dropCleaner();

    // The setting still names Inbox, so this also shows that the argument wins over it.
    auto given = makeCleaner(home() + u"/./Downloads/"_s);
    EXPECT_EQ(given->source(), home() + u"/Downloads"_s);
    EXPECT_EQ(given->sourceKind(), DesktopCleaner::SourceKind::Downloads);
}

TEST_F(SourceTest, SettingTheSourceStoresItRescansAndWatchesTheNewFolder)
{
    cleaner().rescan();
    ASSERT_EQ(watcher().watchedFolders(), QStringList{desktop()});
    const QString inbox = home() + u"/Projects/Inbox"_s;
    QDir().mkpath(inbox);
    write(QFile::encodeName(inbox) + "/a.png");

    cleaner().setSource(inbox);
    // A folder under home is stored with ~ in place of the home path.
    EXPECT_EQ(defaults.value(u"SourceFolderPath"_s).toString(), u"~/Projects/Inbox"_s);
    EXPECT_EQ(rules().source(), inbox);
    EXPECT_EQ(cleaner().scan().total(), 1);
    EXPECT_EQ(watcher().watchedFolders(), QStringList{inbox});
    EXPECT_EQ(cleaner().sourceKind(), DesktopCleaner::SourceKind::Other);

    QSignalSpy spy(&cleaner(), &DesktopCleaner::changed);
    const int writes = defaults.writes();
    // Another spelling of the current folder: it resolves to the same path, so nothing is stored
    // and no signal is sent.
    cleaner().setSource(inbox + u"/../Inbox/."_s);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(defaults.writes(), writes);

    cleaner().setSource(root() + u"/homeless"_s); // outside the home folder, and not there
    EXPECT_EQ(defaults.value(u"SourceFolderPath"_s).toString(), root() + u"/homeless"_s);
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::noAccess());
    // The old folder's watch is released even though the new folder cannot be watched.
    EXPECT_TRUE(watcher().watchedFolders().isEmpty());
}

// The folder is not watched while our own clean or undo moves its files (the scan that ends
// them sees the folder as it is), and is watched again afterwards.
TEST_F(SourceTest, TheFolderIsWatchedAgainOnceACleanOrAnUndoEnds)
{
    write(desk("a.png"));
    cleaner().rescan();
    ASSERT_EQ(watcher().watchedFolders(), QStringList{desktop()});
    // The clean must come first, as the undo needs its record.
    for (const bool clean : {true, false}) {
        if (clean)
            cleaner().clean();
        else
            cleaner().undo();
        EXPECT_EQ(watcher().watchedFolders(), QStringList{desktop()}) << (clean ? "clean" : "undo");
    }
    // A file dropped afterwards is seen.
    write(desk("b.png"));
    watcher().fire(desktop());
    // One second is well past the 0.4 second delay. The undo put a.png back, so with b.png two
    // files are found.
    scheduler().advance(1);
    EXPECT_EQ(cleaner().scan().total(), 2);
}

TEST_F(SourceTest, ABurstOfEventsGivesOneScanAfterItsLastEvent)
{
    cleaner().rescan();
    QSignalSpy spy(&cleaner(), &DesktopCleaner::changed);
    // The loop advances 0.01 s after the last event as well. Another 0.38 makes 0.39, still too
    // early, and the final 0.01 reaches 0.4.
    for (int i = 0; i < 20; ++i) {
        write(desk("f" + QByteArray::number(i) + ".png"));
        watcher().fire(desktop());
        scheduler().advance(0.01);
    }
    scheduler().advance(0.38); // the last event came 0.01 s ago
    EXPECT_EQ(spy.count(), 0);
    scheduler().advance(0.01);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(cleaner().scan().total(), 20);

    // Events 0.3 s apart keep postponing it.
    for (int i = 0; i < 5; ++i) {
        // Each gap of 0.3 s is shorter than the delay, so 1.5 s pass without a scan. The 0.1 s
        // that follows completes 0.4 s since the last event.
        watcher().fire(desktop());
        scheduler().advance(0.3);
    }
    EXPECT_EQ(spy.count(), 1);
    scheduler().advance(0.1);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(SourceTest, ADeletedFolderShowsNoAccessAndIsNotWatchedWhenItComesBack)
{
    cleaner().rescan();
    // The watch outlives the folder it was opened on. A later rescan sees a watch already held for
    // this path and opens no other, until stopWatching() lets go of it.
    QDir(desktop()).removeRecursively();
    watcher().fire(desktop());
    scheduler().advance(0.4);
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::noAccess());

    QDir().mkpath(desktop());
    cleaner().rescan();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::idle());
    EXPECT_EQ(watcher().openedCount(), 1); // the old watch is still held

    cleaner().stopWatching();
    cleaner().rescan();
    EXPECT_EQ(watcher().openedCount(), 2);
}

TEST_F(SourceTest, StoppingKeepsARescanThatIsAlreadyWaiting)
{
    cleaner().rescan();
    watcher().fire(desktop());
    cleaner().stopWatching();
    EXPECT_FALSE(cleaner().isWatching());
    // Written after the watch ended and without an event, so only the scan already waiting can
    // find it. That scan also starts the watch again.
    write(desk("late.png"));
    scheduler().advance(0.4);
    EXPECT_EQ(cleaner().scan().total(), 1);
    EXPECT_TRUE(cleaner().isWatching());
}

TEST_F(SourceTest, ACleansOwnMovesCauseOneMoreDebouncedScan)
{
    write(desk("a.png"));
    write(desk("b.png"));
    cleaner().rescan();
    cleaner().clean();
    // Created after the clean, so the clean's own signals are not counted.
    QSignalSpy spy(&cleaner(), &DesktopCleaner::changed);
    for (int i = 0; i < 3; ++i)
        watcher().fire(desktop()); // what the moves raise
    scheduler().advance(0.4);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
