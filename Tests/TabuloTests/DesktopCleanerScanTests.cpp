/*
 * Builds a desktop folder inside the test's own tree, runs the cleaner's scan over it and checks
 * which files each rule would take, which are merely counted and what state the cleaner reports.
 * The tests write files first and then call rescan(), because the scan result is a snapshot that
 * later writes do not alter. Settings and rule changes bring about a scan by other routes: the
 * installer setting before its setter returns, an edited rule when the fake scheduler advances.
 * The scan's groups follow the order of the rules, so index 2 stands for Installers throughout.
 */
#include "TabuloTestFolder.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

class ScanTest : public TabuloTestFolder
{
protected:
    // Images, Documents, Installers.
    const DesktopCleaner::Scan &scan() { return cleaner().scan(); }
};

TEST_F(ScanTest, SortsLooseFilesAndCountsWhatNoRuleMoves)
{
    write(desk("Photo.PNG"));
    write(desk("b.jpg"));
    write(desk("a10.jpg"));
    write(desk("a9.jpg"));
    write(desk("report.pdf"));
    write(desk("caf\xe9.txt")); // a Latin-1 name, not valid UTF-8
    write(desk("notes"));       // no extension: no rule holds ""
    write(desk("song.mp3"));
    write(desk(".hidden.png"));
    // A folder with a picture's extension is neither grouped nor counted in other, and the hidden
    // picture above is treated the same way.
    QDir().mkpath(desktop() + u"/Folder.png"_s);
    ASSERT_EQ(::symlink("/tmp", desk("to-folder").constData()), 0);
    // The link has an extension that the Documents rule holds, yet it is counted in other, since a
    // link is not moved whatever its name says.
    ASSERT_EQ(::symlink(desk("report.pdf").constData(), desk("link.pdf").constData()), 0);

    cleaner().rescan();
    // Digits compare as numbers and case is ignored, so a9 comes before a10 and Photo.PNG comes
    // last.
    EXPECT_EQ(groupNames(0), (QStringList{u"a9.jpg"_s, u"a10.jpg"_s, u"b.jpg"_s, u"Photo.PNG"_s}));
    ASSERT_EQ(scan().groups.at(1).files.size(), 2);
    EXPECT_TRUE(scan().groups.at(1).files.contains(desk("caf\xe9.txt")));
    EXPECT_TRUE(scan().groups.at(2).files.isEmpty());
    // A rule without files still has its group, which keeps group indexes equal to rule indexes.
    EXPECT_EQ(scan().groups.at(2).rule, rules().rules().at(2));
    EXPECT_EQ(scan().other, 4); // notes, song.mp3 and both links
    // Four images and two documents; the items in other are left out of the total.
    EXPECT_EQ(scan().total(), 6);
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::idle());
    EXPECT_TRUE(cleaner().isWatching());
}

TEST_F(ScanTest, RulesThatWouldLeaveFilesInPlaceOrLeaveTheFolderMoveNothing)
{
    write(desk("a.png"));
    write(desk("b.pdf"));
    write(desk("c.dmg"));
    QList<SortRule> list = rules().rules();
    // With the trailing dot resolved this is the folder being scanned, so moving a.png there would
    // leave it where it is.
    list[0].customDestination = u"~/Desktop/."_s; // the source folder itself
    list[1].name = u".."_s;                       // from a hand-edited file
    rules().setRules(list);
    cleaner().rescan();
    EXPECT_TRUE(scan().groups.at(0).files.isEmpty());
    EXPECT_TRUE(scan().groups.at(1).files.isEmpty());
    EXPECT_EQ(scan().groups.at(2).files.size(), 1);
    // a.png and b.pdf still match a rule by extension, but count as items that no rule moves.
    EXPECT_EQ(scan().other, 2);
}

TEST_F(ScanTest, OnlyItemsNoRuleMovesMakeATotalOfZero)
{
    write(desk("song.mp3"));
    cleaner().rescan();
    // Three empty groups remain, so an empty list of groups is no sign that there is nothing to
    // do; total() is.
    EXPECT_EQ(scan().groups.size(), 3);
    EXPECT_EQ(scan().other, 1);
    EXPECT_EQ(scan().total(), 0);
}

TEST_F(ScanTest, AFolderThatGoesAwayGivesNoAccessUntilItComesBack)
{
    write(desk("a.png"));
    cleaner().rescan();
    ASSERT_EQ(scan().total(), 1);
    QDir(desktop()).removeRecursively();
    cleaner().rescan();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::noAccess());
    // The earlier result is cleared, so the picture found before does not linger in a scan of a
    // folder that is gone.
    EXPECT_EQ(scan(), DesktopCleaner::Scan{});
    write(desk("a.png"));
    cleaner().rescan();
    EXPECT_EQ(cleaner().status(), DesktopCleaner::Status::idle());
    EXPECT_EQ(scan().total(), 1);
}

TEST_F(ScanTest, InstallersOfInstalledAppsAreTrashedOrKeptByTheSetting)
{
    write(desk("Tool-2.1.dmg"));
    write(desk("Other-1.0.dmg"));
    installApp(u"org.example.Tool"_s, u"Tool"_s); // added after the installer was made

    cleaner().rescan();
    EXPECT_FALSE(cleaner().trashesInstalledInstallers());
    // With the setting off, the installer is counted here and also stays in its group, to be filed
    // like any other.
    EXPECT_EQ(scan().installedButKept, 1);
    EXPECT_EQ(groupNames(2), (QStringList{u"Other-1.0.dmg"_s, u"Tool-2.1.dmg"_s}));
    EXPECT_TRUE(scan().installed.isEmpty());

    // The spy starts after the first rescan, so it counts just the signals that the setter causes.
    QSignalSpy spy(&cleaner(), &DesktopCleaner::changed);
    cleaner().setTrashesInstalledInstallers(true);
    EXPECT_GE(spy.count(), 2); // the setting, then the scan
    EXPECT_EQ(defaults.value(u"TrashInstalledInstallers"_s), QJsonValue(true));
    ASSERT_EQ(scan().installed.size(), 1);
    EXPECT_EQ(scan().installed.first(), (DesktopCleaner::InstalledInstaller{desk("Tool-2.1.dmg"), u"Tool"_s}));
    // With the setting on, the installer leaves its group for the installed list, so it is not
    // handled twice. The total stays at 2: one file in the group and one to be trashed.
    EXPECT_EQ(groupNames(2), QStringList{u"Other-1.0.dmg"_s});
    EXPECT_EQ(scan().installedButKept, 0);
    EXPECT_EQ(scan().total(), 2);

    dropCleaner();
    // The setting has to outlive dropCleaner(), which it does through the value stored in
    // defaults.
    EXPECT_TRUE(cleaner().trashesInstalledInstallers());
}

TEST_F(ScanTest, PackagesAreMatchedByTheNameTheyCarry)
{
    write(desk("google-chrome-stable_current_amd64.deb"));
    installApp(u"google-chrome"_s, u"Google Chrome"_s);
    // The catalog supplies the package's own name for this path. That name has to come down to the
    // same key as the app, so "stable" must drop out to leave "googlechrome".
    platform.fakeAppCatalog().names.insert(desktop() + u"/google-chrome-stable_current_amd64.deb"_s,
                                           u"google-chrome-stable"_s);
    cleaner().setTrashesInstalledInstallers(true);
    ASSERT_EQ(scan().installed.size(), 1);
    EXPECT_EQ(scan().installed.first().appName, u"Google Chrome"_s);
}

TEST_F(ScanTest, NameOrderIsTheFileBrowsersStableOrder)
{
    // The two a.dmg files compare equal by name, so they keep their input order, with /y before
    // /x. Sorting by whole path would reverse them.
    QList<QByteArray> paths{"/x/b.dmg", "/x/A10.dmg", "/y/a.dmg", "/x/A9.dmg", "/x/a.dmg"};
    DesktopCleaner::sortByName(paths);
    EXPECT_EQ(paths, (QList<QByteArray>{"/y/a.dmg", "/x/a.dmg", "/x/A9.dmg", "/x/A10.dmg", "/x/b.dmg"}));
}

TEST_F(ScanTest, RuleChangesRescanOnTheNextTurnOfTheMainLoop)
{
    write(desk("song.mp3"));
    cleaner().rescan();
    rules().addExtensions(u"mp3"_s, rules().rules().at(1).id);
    // The edit alone leaves the old result standing; the scan runs when the scheduler advances,
    // even by zero.
    EXPECT_EQ(scan().total(), 0); // not yet
    platform.fakeScheduler().advance(0);
    EXPECT_EQ(groupNames(1), QStringList{u"song.mp3"_s});

    QSignalSpy spy(&cleaner(), &DesktopCleaner::changed);
    rules().setSource(home()); // not a change of the rules
    platform.fakeScheduler().advance(0);
    EXPECT_EQ(spy.count(), 0);
}

} // namespace
