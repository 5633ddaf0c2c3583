/*
 * Checks what the tool and the stand-alone app say about a call outside the panel: status line,
 * tray text and symbol, day's count and attention card. The fixture gives the fake platform a
 * default microphone, and tests change its process list to join or leave a call. The engine
 * notices such a change at its next poll, so a test moves the fake scheduler forward before it
 * looks.
 */
#include "FakePlatform.h"
#include "ParlioApp.h"
#include "ParlioTool.h"
#include "QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
class ParlioToolTest : public ::testing::Test
{
protected:
    // The sound system is connected and has a default microphone before a tool or an app is built
    // over it.
    ParlioToolTest()
    {
        AudioSnapshot snapshot;
        snapshot.connected = true;
        snapshot.sources.push_back(FakeAudioSystem::microphone(u"mic"_s));
        snapshot.defaultSource = u"mic"_s;
        platform.fakeAudioSystem().setSnapshot(snapshot);
    }
    // Lists one process that has its input open, which is what starts a call. Nothing changes in
    // the tool until the scheduler has moved on to a poll.
    void joinCall()
    {
        platform.fakeAudioSystem().update([](AudioSnapshot &s) {
            AudioProcess zoom;
            zoom.id = 7;
            zoom.pid = 4711;
            zoom.bundleID = u"us.zoom.Zoom"_s;
            zoom.isRunningInput = true;
            s.processes = {zoom};
        });
    }
    void leaveCall()
    {
        platform.fakeAudioSystem().update([](AudioSnapshot &s) { s.processes.clear(); });
    }
    // Built at first use, so a test can change the platform beforehand, and the test of the
    // stand-alone app runs without a second engine on the same platform.
    ParlioTool &tool()
    {
        if (!m_tool)
            m_tool = std::make_unique<ParlioTool>(platform);
        return *m_tool;
    }

    FakePlatform platform;

private:
    std::unique_ptr<ParlioTool> m_tool;
};
}

// The pause has to go from the engine and from the stored defaults; left in the store, it would
// come back with the next tool.
TEST_F(ParlioToolTest, TurningOnClearsAPause)
{
    tool().activate();
    tool().engine()->setPaused(true);
    EXPECT_EQ(tool().status(), u"Paused"_s);
    tool().deactivate();
    tool().activate();
    EXPECT_FALSE(tool().engine()->isPaused());
    EXPECT_EQ(tool().defaults().value(u"Paused"_s), QJsonValue(false));
    EXPECT_EQ(tool().status(), u"Waiting for a call"_s);
    tool().deactivate();
}

// The share stays a dash until there is talk to divide. Then 20 blocks of 0.1 seconds give about
// two seconds of the user against none of the others, which is 100%.
TEST_F(ParlioToolTest, ALiveCallShowsItsShareOnceSomebodyTalked)
{
    tool().activate();
    joinCall();
    platform.fakeScheduler().advance(1.0);
    ASSERT_TRUE(tool().engine()->live());
    EXPECT_EQ(tool().status(), u"On Zoom · you –"_s);
    EXPECT_FALSE(tool().menuBarOverride());

    // After two quiet seconds the microphone speaks for a while; the call stays silent.
    platform.fakeScheduler().advance(2.0);
    const std::vector<float> loud(4800, 0.1f);
    for (int i = 0; i < 20; ++i) {
        platform.fakeAudioSystem().feed(u"mic"_s, loud);
        platform.fakeScheduler().advance(0.1);
    }
    EXPECT_EQ(tool().status(), u"On Zoom · you 100%"_s);
    const auto shown = tool().menuBarOverride();
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, MenuBarOverride::text(u"100%"_s, u"Parlio: you've done 100% of the talking"_s));

    // The setting takes the share out of the menu bar, while the status line keeps it.
    tool().engine()->setShowsShareInMenuBar(false);
    EXPECT_FALSE(tool().menuBarOverride());
    EXPECT_EQ(tool().status(), u"On Zoom · you 100%"_s);
    tool().deactivate();
}

TEST_F(ParlioToolTest, TheStandAloneTrayShowsTheFilledSymbolAndTheShareDuringACall)
{
    ParlioApp app(platform);
    app.didFinishLaunching();
    int changes = 0;
    QObject::connect(&app, &TrayApp::trayChanged, [&] { ++changes; });
    // Reads the three tray values together, so each check also catches one that changed when it
    // should not have.
    const auto tray = [&] { return QStringList{app.traySymbol(), app.trayText(), app.trayLabel()}; };
    EXPECT_EQ(tray(), (QStringList{{}, {}, {}})); // the tool's own symbol and name

    joinCall();
    platform.fakeScheduler().advance(1.0);
    ASSERT_TRUE(app.engine().live());
    EXPECT_EQ(tray(), (QStringList{u"chart.pie.fill"_s, {}, u"Parlio"_s}));
    platform.fakeScheduler().advance(2.0);
    const std::vector<float> loud(4800, 0.1f);
    for (int i = 0; i < 20; ++i) {
        platform.fakeAudioSystem().feed(u"mic"_s, loud);
        platform.fakeScheduler().advance(0.1);
    }
    EXPECT_EQ(tray(), (QStringList{u"chart.pie.fill"_s, u"100%"_s, u"Parlio: you've done 100% of the talking"_s}));
    const int before = changes;
    // One more tick with no new sound leaves the share at 100%, so no signal may come.
    platform.fakeScheduler().advance(0.1);
    EXPECT_EQ(changes, before); // told only when what it shows changes
    app.engine().setShowsShareInMenuBar(false);
    EXPECT_EQ(tray(), (QStringList{u"chart.pie.fill"_s, {}, u"Parlio"_s}));

    leaveCall();
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(tray(), (QStringList{{}, {}, {}}));
    app.applicationWillTerminate();
}

// 6.25 of 10 seconds is exactly 62.5%, which rounding halves to even would turn into 62%. The
// second tally holds half a second of talk in all, too little for a share, although the division
// alone would give 60%.
TEST_F(ParlioToolTest, ShareRoundsHalvesUp)
{
    EXPECT_EQ(Format::percent(CallHistory::share(TalkMeter::Tally{6.25, 3.75, 0, 10, 0, 0, -160})), u"63%"_s);
    EXPECT_EQ(CallHistory::share(TalkMeter::Tally{0.3, 0.2, 0, 10, 0, 0, -160}), std::nullopt);
}

// Forty silent seconds are a live call but too short to be recorded, so the day's count stays at
// zero.
TEST_F(ParlioToolTest, TodayCountsOnlyRecordedCalls)
{
    tool().activate();
    joinCall();
    platform.fakeScheduler().advance(40);
    leaveCall();
    platform.fakeScheduler().advance(1);
    EXPECT_FALSE(tool().engine()->live());
    EXPECT_EQ(tool().today(), (ToolTally{0, u"calls"_s}));
    tool().deactivate();
}

// The reason is set before the first use of tool(), so the tool finds it from the start.
TEST_F(ParlioToolTest, NoSoundServerIsShownOnTheCard)
{
    platform.fakeAudioSystem().reason = u"No sound server is running."_s;
    const auto card = tool().attention();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->message, u"No sound server is running."_s);
    EXPECT_EQ(card->fixTitle, u"Open Parlio"_s);
}

TEST_F(ParlioToolTest, KeepsItsHistoryInTheDataFolder)
{
    EXPECT_EQ(tool().engine()->storePath(),
              platform.fakePaths().dataHome() + u"/Parlio/calls.json"_s);
}
