/*
 * Drives the whole PlaudaTool on a fake platform and checks what the suite reads from it: status,
 * attention card, quick action, menu bar picture and today's count. The tool is built at the first
 * call of tool(), so a test can set up the platform and the microphone access before that. A mute
 * goes from the engine to the fake sound server, and settle must answer it before its effect can
 * be checked. Dropping the tool and calling tool() again stands for a restart, as the platform
 * with its settings and devices stays the same.
 */
#include "FakeListener.h"
#include "PlaudaTool.h"

#include "FakePlatform.h"
#include "QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The suite's tool on fakes: a sound server with one microphone, a listener that records, and
// the microphone access a test chooses.
class PlaudaToolTest : public ::testing::Test
{
public:
    PlaudaToolTest()
    {
        // The microphone has to be present before the first call of tool(), because the tool is
        // built on the platform as it is then.
        platform.fakeAudioSystem().setSnapshot(deskSnapshot());
    }
    PlaudaTool &tool()
    {
        if (!m_tool)
            m_tool = std::make_unique<PlaudaTool>(platform, [this](CueEngine::Dependencies &deps) {
                // Every listener records into the same shared log, so starts and stops can still
                // be read after a listener is gone.
                deps.makeListener = [this] { return std::make_unique<FakeListener>(log); };
                // The access is read from the fixture at each question, so a row can set it before
                // or after the tool is built.
                deps.micAuthorization = [this] { return access; };
            });
        return *m_tool;
    }
    CueEngine &engine() { return *tool().engine(); }
    // A mute-the-mic gesture, answered by the server.
    void muteByGesture()
    {
        // The double gesture stays set to mute the microphone afterwards; this is not undone.
        engine().setDoubleAction(CueAction::MuteMic);
        engine().perform(Gesture::Double, CueSound::Clap);
        settle();
    }
    void settle()
    {
        platform.fakeAudioSystem().answerWrites();
        QCoreApplication::processEvents();
    }
    QString sourceMuted() const
    {
        return platform.fakeAudioSystem().snapshot().sources.front().mute ? u"muted"_s : u"open"_s;
    }

    FakePlatform platform;
    std::shared_ptr<FakeListener::Log> log = std::make_shared<FakeListener::Log>();
    CueEngine::MicAccess access = CueEngine::MicAccess::Allowed;
    // Declared last so that it is destroyed first: the tool works on platform, and the functions
    // given to it use log and access.
    std::unique_ptr<PlaudaTool> m_tool;
};

// What the suite reads off the tool in each state.
struct ToolCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. They reach
    // the fixture through their argument, which is why its members are public.
    void (*arrange)(PlaudaToolTest &);
    QString status;
    QString attention; // empty: none
    bool needsAttention;
    bool offersUnmute;
    QString tally;
};

class PlaudaToolTable : public PlaudaToolTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(PlaudaToolTable, AnswersFromTheEnginesState)
{
    const ToolCase &c = GetParam();
    // The arrangement comes before activate because a row such as "failed" must have its failure
    // in place when listening starts.
    c.arrange(*this);
    tool().activate();
    ASSERT_TRUE(tool().isRunning());
    EXPECT_EQ(tool().status(), c.status);
    const auto attention = tool().attention();
    EXPECT_EQ(attention ? attention->message : QString(), c.attention);
    if (attention) {
        // Nothing can be granted here, so no card runs a fix: each opens the page.
        EXPECT_EQ(attention->fixTitle, u"Open Tappora"_s);
        EXPECT_FALSE(attention->fix);
    }
    // This is wider than having a card: in the "muted" row there is no card, yet the tool needs
    // attention.
    EXPECT_EQ(tool().needsAttention(), c.needsAttention);
    const auto action = tool().quickAction();
    EXPECT_EQ(action.has_value(), c.offersUnmute);
    const auto picture = tool().menuBarOverride();
    // The quick action and the menu bar picture come and go together, so one column of the table
    // covers both.
    EXPECT_EQ(picture.has_value(), c.offersUnmute);
    if (action) {
        EXPECT_EQ(action->title, u"Unmute"_s);
        EXPECT_EQ(action->symbol, u"mic"_s);
        EXPECT_EQ(action->help, u"Turn your mic back on"_s);
        EXPECT_EQ(picture->kind(), MenuBarOverride::Kind::Image);
        EXPECT_EQ(picture->label(), u"Tappora: microphone muted"_s);
    }
    const auto tally = tool().today();
    ASSERT_TRUE(tally);
    EXPECT_EQ(tally->label, c.tally);
}

INSTANTIATE_TEST_SUITE_P(
    States, PlaudaToolTable,
    ::testing::Values(
        ToolCase{"listening", [](PlaudaToolTest &) {}, u"Listening for claps"_s, {}, false, false, u"claps"_s},
        ToolCase{"with_snaps", [](PlaudaToolTest &t) { t.engine().setSound(CueSound::Snap); }, u"Listening for snaps"_s, {},
                 false, false, u"snaps"_s},
        ToolCase{"muted", [](PlaudaToolTest &t) { t.muteByGesture(); }, u"Your mic is muted by Tappora"_s, {}, true, true,
                 u"claps"_s},
        // A failure is the card; the missing media keys wait behind it.
        ToolCase{"failed",
                 [](PlaudaToolTest &t) {
                     t.log->failure = u"No microphone is connected."_s;
                     // The missing media keys would give a card of their own, as the next row
                     // shows. Only one card is shown, and the failure to listen takes it.
                     t.platform.fakeMediaKeys().reason = u"No D-Bus session"_s;
                 },
                 u"No microphone is connected."_s, u"Tappora can't listen: No microphone is connected."_s, true, false, u"claps"_s},
        ToolCase{"without_media_keys", [](PlaudaToolTest &t) { t.platform.fakeMediaKeys().reason = u"No D-Bus session"_s; },
                 u"Listening for claps"_s,
                 u"Tappora can't press Play/Pause and Next track for you: media keys need a D-Bus session or X11."_s, true,
                 false, u"claps"_s},
        ToolCase{"without_media_keys_none_chosen",
                 [](PlaudaToolTest &t) {
                     // The keys are as unavailable as in the row above, but neither gesture needs
                     // them once both actions are replaced, so there is no card.
                     t.platform.fakeMediaKeys().reason = u"No D-Bus session"_s;
                     t.engine().setDoubleAction(CueAction::SleepDisplay);
                     t.engine().setTripleAction(CueAction::Nothing);
                 },
                 u"Listening for claps"_s, {}, false, false, u"claps"_s},
        ToolCase{"needs_the_mic_for_snaps",
                 [](PlaudaToolTest &t) {
                     // Access not yet decided and access denied differ in the status text, but the
                     // card's wording is the same apart from the sound it names.
                     t.access = CueEngine::MicAccess::NotDetermined;
                     t.engine().setSound(CueSound::Snap);
                 },
                 u"Needs microphone access"_s, u"Tappora needs the microphone to hear snaps."_s, true, false, u"snaps"_s},
        ToolCase{"mic_refused",
                 [](PlaudaToolTest &t) { t.access = CueEngine::MicAccess::Denied; },
                 u"Microphone access is off"_s, u"Tappora needs the microphone to hear claps."_s, true, false, u"claps"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlaudaToolTest, UnmuteGivesTheMicBackAndClearsAllFour)
{
    tool().activate();
    muteByGesture();
    ASSERT_EQ(sourceMuted(), u"muted"_s);
    const auto action = tool().quickAction();
    ASSERT_TRUE(action);
    // Performing only asks for the unmute. The microphone is open, and the four signs are cleared,
    // once settle has delivered the server's answer.
    action->perform();
    settle();
    EXPECT_EQ(sourceMuted(), u"open"_s);
    EXPECT_EQ(tool().status(), u"Listening for claps"_s);
    EXPECT_FALSE(tool().quickAction());
    EXPECT_FALSE(tool().menuBarOverride());
    EXPECT_FALSE(tool().needsAttention());
}

TEST_F(PlaudaToolTest, TurningItOnSwitchesTheSettingOnAndListens)
{
    // The setting is switched off first, so that isOn below can only be true because activate
    // turned it on. The single start then shows that listening did not begin before that.
    engine().setOn(false);
    tool().activate();
    EXPECT_TRUE(engine().isOn());
    EXPECT_EQ(log->starts, 1);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Listening);
    tool().deactivate();
    EXPECT_EQ(log->stops, 1);
    EXPECT_EQ(tool().status(), u"Not listening"_s);
}

// A mute kept from a run that ended without giving it back may since have been undone and made
// again by the user's own hand, which nothing tells apart: quitting leaves it, and the user gives
// it back with "Unmute".
TEST_F(PlaudaToolTest, QuittingLeavesAMuteKeptFromAnEarlierRunToTheUser)
{
    tool().activate();
    muteByGesture();
    // The tool is gone without giving it back, as in a crash; the next one is never turned on.
    m_tool.reset();
    ASSERT_EQ(sourceMuted(), u"muted"_s);
    // This call builds a second tool on the same platform. It finds the record in the settings and
    // shows the mute as its own without having been activated.
    EXPECT_EQ(tool().status(), u"Your mic is muted by Tappora"_s);
    tool().willTerminate();
    settle();
    EXPECT_EQ(sourceMuted(), u"muted"_s);
    EXPECT_EQ(tool().status(), u"Your mic is muted by Tappora"_s);
    ASSERT_TRUE(tool().quickAction());
    // Giving the microphone back works on a tool that is not running, and it does not turn the
    // tool on, as the last check shows.
    tool().quickAction()->perform();
    settle();
    EXPECT_EQ(sourceMuted(), u"open"_s);
    EXPECT_FALSE(tool().isRunning());
}

TEST_F(PlaudaToolTest, QuittingGivesBackAMuteOfThisRun)
{
    tool().activate();
    muteByGesture();
    ASSERT_EQ(sourceMuted(), u"muted"_s);
    // The same call as in the test before, but here the mute was made by this very tool, so
    // quitting gives it back. The write still has to be answered by settle before the microphone
    // is open.
    tool().willTerminate();
    settle();
    EXPECT_EQ(sourceMuted(), u"open"_s);
}

TEST_F(PlaudaToolTest, TheScreenLockPausesThroughTheSessionEvents)
{
    tool().activate();
    platform.fakeSessionEvents().setLocked(true);
    EXPECT_EQ(tool().status(), u"Paused while the screen is locked"_s);
    platform.fakeSessionEvents().setLocked(false);
    EXPECT_EQ(tool().status(), u"Listening for claps"_s);
    // Sleep pauses listening just as the lock does and shows the same text, although the screen
    // was unlocked before it.
    platform.fakeSessionEvents().sleep();
    EXPECT_EQ(tool().status(), u"Paused while the screen is locked"_s);
    platform.fakeSessionEvents().wake();
    EXPECT_EQ(tool().status(), u"Listening for claps"_s);
}

} // namespace
