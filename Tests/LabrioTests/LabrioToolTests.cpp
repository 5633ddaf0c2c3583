/*
 * Drives LabrioTool over FakePlatform and checks what it reports: status line, daily tally, quick
 * action, attention and stored settings. Screenshots are real PNG files in the fake home, while
 * the watcher, scheduler, clock and recognizer are stepped by hand, so a rename completes inside
 * one takeShot call. Tests that take shots activate the tool first.
 */
#include "FakePlatform.h"
#include "LabrioTool.h"
#include "QtPrinters.h"
#include "SettingsStore.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LabrioToolTest : public ::testing::Test
{
protected:
    LabrioToolTest()
    {
        platform.fakeScreenshots().folderList = {shots()};
        QDir().mkpath(shots());
        platform.fakeTextRecognizer().answer = [](const QImage &image) {
            // Each picture's width picks its text, so every shot gets a name of its own.
            return TextRecognizer::Engine::Result{{{u"Harbour Report %1"_s.arg(image.width()), 0.9, QRect(0, 0, 10, 4)}}, {}};
        };
    }
    QString home() const { return platform.fakePaths().userFolder(Paths::UserFolder::Home); }
    QString shots() const { return home() + u"/Pictures/Screenshots"_s; }

    // A new screenshot, renamed through the whole engine.
    void takeShot(int width)
    {
        QImage image(width, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(shots() + u"/Screenshot %1.png"_s.arg(width)));
        platform.fakeFolderWatcher().fire(shots());
        // One step covers both waits: the delay before the folder is scanned, then the interval in
        // which the file must prove stable.
        platform.fakeScheduler().advance(ShotEngine::scanDelay + ShotEngine::stabilityInterval);
        // Recognition stays queued until run here, and the rename needs its text.
        platform.fakeTextRecognizer().runPending();
    }

    FakePlatform platform;
};

TEST_F(LabrioToolTest, AFreshInstallWatchesTheFolderWithTheDefaultOptions)
{
    QDir().mkpath(shots());
    LabrioTool tool(platform);
    EXPECT_EQ(tool.id(), u"labrio"_s);
    EXPECT_EQ(tool.tagline(), u"Names new screenshots from their text"_s);
    tool.activate();
    const ShotEngine &engine = *tool.engine();
    EXPECT_TRUE(engine.options().includeApp);
    EXPECT_FALSE(engine.options().includeDate);
    EXPECT_TRUE(engine.options().useAppleIntelligence);
    EXPECT_EQ(engine.options().style, NamingOptions::Style::Hyphens);
    EXPECT_EQ(tool.status(), u"Watching ~/Pictures/Screenshots"_s);
    EXPECT_FALSE(tool.quickAction());
    EXPECT_EQ(tool.today(), (ToolTally{0, u"renamed"_s}));
    EXPECT_FALSE(tool.attention());
}

TEST_F(LabrioToolTest, SwitchingOnEndsAStoredPause)
{
    QDir().mkpath(shots());
    // Stored before the tool is built, so the tool starts out paused and reports it before
    // activation.
    platform.openSettings(u"org.quillo.labrio"_s)->setValue(u"paused"_s, true);
    LabrioTool tool(platform);
    EXPECT_EQ(tool.status(), u"Paused"_s);
    tool.activate();
    EXPECT_FALSE(tool.engine()->paused());
    EXPECT_EQ(tool.defaults().value(u"paused"_s), QJsonValue(false));
    EXPECT_EQ(tool.status(), u"Watching ~/Pictures/Screenshots"_s);
}

TEST_F(LabrioToolTest, CountsTodaysRenamesUndoneOnesToo)
{
    LabrioTool tool(platform);
    tool.activate();
    // The app name is on by default in the options, so the front app becomes the prefix: width
    // 1022 gives firefox-harbour-report-1022.png.
    platform.fakeWorkspace().setFront(u"org.mozilla.firefox"_s, u"Firefox"_s);
    platform.fakeWindowInspector().activate();
    for (int width : {1020, 1021, 1022})
        takeShot(width);
    ASSERT_EQ(tool.engine()->history().size(), 3);
    EXPECT_EQ(tool.engine()->history().constFirst().newName, u"firefox-harbour-report-1022.png"_s);
    // History is newest first, so index 1 is the shot of width 1021; undoing it marks the record
    // but leaves the tally at 3.
    EXPECT_TRUE(tool.engine()->undo(tool.engine()->history().at(1).id));
    EXPECT_EQ(tool.status(), u"3 renamed today"_s);
    EXPECT_EQ(tool.today(), (ToolTally{3, u"renamed"_s}));
}

TEST_F(LabrioToolTest, OffersUndoForTwoMinutesAndNotOnceTheNewestIsUndone)
{
    LabrioTool tool(platform);
    tool.activate();
    takeShot(1030);
    takeShot(1031);
    // The limit is exclusive: at 119 seconds Undo is still offered, and one second more, at
    // exactly 120, withdraws it.
    platform.fakeClock().advance(119);
    auto action = tool.quickAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title, u"Undo"_s);
    EXPECT_EQ(action->symbol, u"arrow.uturn.backward"_s);
    EXPECT_EQ(action->help, u"Rename harbour-report-1031.png back to Screenshot 1031.png"_s);
    platform.fakeClock().advance(1);
    EXPECT_FALSE(tool.quickAction());

    // Puts the clock back to the moment of the renames, so the offer returns and can be performed.
    platform.fakeClock().advance(-120);
    tool.quickAction()->perform();
    EXPECT_TRUE(QFile::exists(shots() + u"/Screenshot 1031.png"_s));
    EXPECT_TRUE(tool.engine()->history().constFirst().undone);
    EXPECT_FALSE(tool.quickAction()); // the record below is recent, but not the newest
}

TEST_F(LabrioToolTest, AMissingFolderNeedsAttention)
{
    // Takes away the folder the fixture made, parent included, before the tool exists, so
    // activation finds nothing to watch.
    ASSERT_TRUE(QDir(home() + u"/Pictures"_s).removeRecursively());
    LabrioTool tool(platform);
    tool.activate();
    EXPECT_EQ(tool.status(), u"Needs access to ~/Pictures/Screenshots"_s);
    const auto attention = tool.attention();
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->message, u"Labrio can't open ~/Pictures/Screenshots, where your screenshots save."_s);
    EXPECT_EQ(attention->fixTitle, u"Open Labrio"_s);
    // The attention carries a button title but no action of its own.
    EXPECT_FALSE(attention->fix);
    EXPECT_TRUE(tool.needsAttention());
}

}
