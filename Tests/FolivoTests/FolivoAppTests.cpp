/*
 * Tests how the stand-alone app and the suite's tool share folders and index while each process
 * would have settings of its own. Both are built on the same fake platform, so what one writes the
 * other reads on its next pass. Time is moved by a fake scheduler, while the indexing it sets off
 * is waited for.
 */
#include "CountingWindow.h"
#include "FakeKeyEvents.h"
#include "FolivoApp.h"
#include "FolivoParts.h"
#include "FolivoTool.h"
#include "LibraryFixture.h"
#include "QtPrinters.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The stand-alone app and the suite's tool on one platform: settings domains and the support
// folder are shared between them, as between two processes of one user.
class FolivoAppTest : public LibraryTest
{
protected:
    // Returned by value, yet each call for a domain reaches the same settings: a value written
    // through one copy is read back through another.
    FakeSettingsStore suiteStore() { return platform.fakeSettings().store(FolivoTool::descriptor().app.defaultsDomain()); }
    FakeSettingsStore appStore() { return platform.fakeSettings().store(FolivoTool::descriptor().standardDomain()); }
    // Has to run before the app or tool is built if they are to start with these folders.
    void startedWith(const QStringList &folders)
    {
        FakeSettingsStore suite = suiteStore();
        suite.setValue(SlideLibrary::didStartKey, true);
        suite.setValue(SlideLibrary::foldersKey, QJsonArray::fromStringList(folders));
        suite.setValue(SlideLibrary::readImageTextKey, false);
    }
    static void pass(SlideLibrary &library, FakeScheduler &scheduler)
    {
        // The delay runs on the fake clock, so advancing by the same 0.3 starts the pass at once;
        // its work then goes on in real time and has to be waited for.
        library.scheduleRefresh(0.3);
        scheduler.advance(0.3);
        ASSERT_TRUE(waitFor([&] { return !library.running(); }));
    }
};

TEST_F(FolivoAppTest, OwnChoicesMoveToTheSuitesSettingsOnlyWhenItHasNone)
{
    FakeSettingsStore own = appStore();
    own.setValue(SlideLibrary::foldersKey, QJsonArray{u"~/Talks"_s});
    own.setValue(SlideLibrary::didStartKey, true);
    FakeSettingsStore suite = suiteStore();
    FolivoApp::adoptOwnChoices(own, suite);
    EXPECT_EQ(suite.stringList(SlideLibrary::foldersKey), QStringList{u"~/Talks"_s});
    EXPECT_TRUE(suite.boolValue(SlideLibrary::didStartKey));
    EXPECT_FALSE(suite.contains(SlideLibrary::includePDFsKey));

    // A second adoption must change nothing, because the suite now has folders of its own.
    own.setValue(SlideLibrary::foldersKey, QJsonArray{u"~/Elsewhere"_s});
    FolivoApp::adoptOwnChoices(own, suite);
    EXPECT_EQ(suite.stringList(SlideLibrary::foldersKey), QStringList{u"~/Talks"_s});
}

TEST_F(FolivoAppTest, TheShortcutIsTheAppsOwnAndQuittingGivesItBackAndStopsTheLibrary)
{
    startedWith({decks});
    FolivoApp app(platform);
    auto window = std::make_unique<CountingWindow>();
    // Stays valid after the move below, which hands over ownership and leaves the window where it
    // is; the app then keeps it alive.
    const CountingWindow &counted = *window;
    app.parts().window = std::move(window);
    EXPECT_EQ(app.parts().library->settings().folders, QStringList{decks});

    app.didFinishLaunching();
    EXPECT_EQ(platform.fakeKeyEvents().activeRegistrations(), 1);
    app.parts().panel->chooseShortcut(2);
    // The choice lands in the app's own domain, whereas the folders above came from the suite's.
    EXPECT_EQ(appStore().integer(HotKey::settingKey, -1), 2);
    EXPECT_FALSE(suiteStore().contains(HotKey::settingKey));

    EXPECT_TRUE(app.reopen());
    EXPECT_EQ(counted.shown, 1);

    app.applicationWillTerminate();
    EXPECT_EQ(platform.fakeKeyEvents().activeRegistrations(), 0);
    EXPECT_EQ(counted.hidden, 1);
}

TEST_F(FolivoAppTest, AFolderAddedInOneIsIndexedOnceAndKeptByTheOthersPass)
{
    const QString other = platform.fakePaths().root() + u"/more"_s;
    QDir().mkpath(other);
    writePdfDeck(u"Roadmap.pdf"_s, 3);
    // The same slides under another name and folder make a second deck.
    QFile::copy(decks + u"/Roadmap.pdf"_s, other + u"/Budget.pdf"_s);
    startedWith({decks});
    FolivoTool tool(platform);
    FolivoApp app(platform);
    SlideLibrary &suite = tool.library();
    SlideLibrary &alone = *app.parts().library;
    pass(suite, platform.fakeScheduler());
    ASSERT_EQ(suite.decks().size(), 1);

    SlideLibrary::Settings settings = alone.settings();
    settings.folders << other;
    alone.setSettings(settings);
    pass(alone, platform.fakeScheduler());
    EXPECT_EQ(alone.decks().size(), 2);
    // Taken after the app's first pass, to show at the end that a further pass reads no deck
    // again.
    const int readByApp = alone.storesMade();

    pass(suite, platform.fakeScheduler());
    // The folder was added through the other library, so this one picked it up from the shared
    // settings during its pass.
    EXPECT_EQ(suite.settings().folders, (QStringList{decks, other}));
    EXPECT_EQ(suite.decks().size(), 2);
    EXPECT_EQ(suite.storesMade(), 1); // its own first deck only: the other was read by the app
    pass(alone, platform.fakeScheduler());
    EXPECT_EQ(alone.decks().size(), 2);
    EXPECT_EQ(alone.storesMade(), readByApp);
}

} // namespace
