/*
 * Plays a whole mute cycle on fakes: a test edits the sound server's snapshot or the permission,
 * has the engine look again with poll(), tickHold() or refreshMicAccess(), then reads what the
 * tool tells the user. A mute needs two steps, the engine's write and the server's answer, so
 * settle() has to follow whatever makes the engine write. The tool is made on the first call of
 * tool(), and what a test changes in the rig before that call is in place when the tool is built.
 * The parameterized cases at the end start from a microphone that an earlier run left muted, and
 * follow the marker stored in the tool's defaults.
 */
#include "SordivaTool.h"

#include "SordivaOnFakes.h"
#include "MuteState.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// The suite's tool on fakes: the sound server's snapshot is the test's, the listener hears what
// the test says, and the microphone's permission is the test's to give.
class SordivaToolTest : public ::testing::Test, protected SordivaOnFakes::Rig
{
protected:
    // Makes the tool on first use and returns the same one afterwards. The picture is set here
    // because the menu bar shows it while the microphone is muted.
    SordivaTool &tool()
    {
        if (!m_tool) {
            m_tool = makeTool();
            m_tool->setMutedPicture(QImage(4, 4, QImage::Format_ARGB32));
        }
        return *m_tool;
    }
    // Replaces the whole process list, so a second call swaps the recording app instead of adding
    // one. A running engine takes the change in at its next poll().
    void recorder(const QString &bundleID)
    {
        platform.fakeAudioSystem().update([&](AudioSnapshot &s) {
            s.processes = {AudioProcess{.id = 7, .pid = 4242, .name = u"Caller"_s, .bundleID = bundleID,
                                        .binary = u"caller"_s, .isRunningInput = true, .sources = {u"mic"_s}}};
        });
    }
    // A cough heard on the guarded microphone, the silencing answered.
    void cough()
    {
        // A failed assertion returns from this helper only; the calling test is marked as failed
        // but runs on.
        ASSERT_NE(listener, nullptr);
        // A score of 0.9 with no other sound beside it is well over the 0.3 at which a cough
        // counts, so one frame is enough to mute.
        listener->hear(platform.fakeClock().now(), SoundFrame{{{u"cough"_s, 0.9}}, 0.5});
        settle();
    }
    // The sound server answers the writes made so far.
    void settle()
    {
        // The answers come first, so that whatever they queue is delivered by the event loop
        // within the same call.
        platform.fakeAudioSystem().answerWrites();
        QCoreApplication::processEvents();
    }
    // Asks the fake server for the device's state, not the engine for its own idea of it. The
    // source must be in the snapshot, since the lookup's result is dereferenced at once.
    bool sourceMuted() const { return platform.fakeAudioSystem().snapshot().source(u"mic"_s)->mute; }

private:
    std::unique_ptr<SordivaTool> m_tool;
};

TEST_F(SordivaToolTest, StatusFollowsTheEngineFirstRowFirst)
{
    EXPECT_EQ(tool().status(), u"Waiting for a call"_s);
    tool().activate();
    EXPECT_EQ(tool().status(), u"Waiting for a call"_s);

    recorder(u"us.zoom.Zoom"_s);
    tool().engine()->poll();
    EXPECT_EQ(tool().status(), u"Listening on Zoom"_s);
    // A bundle ID without a known name gives the general wording; the process's own name,
    // "Caller", is not shown.
    recorder(u"org.example.Recorder"_s);
    tool().engine()->poll();
    EXPECT_EQ(tool().status(), u"Listening on an app using the mic"_s);

    cough();
    ASSERT_TRUE(tool().engine()->isMuted());
    access = MuteEngine::MicAccess::Denied;
    // Takes in the refusal while the hold still stands, which is the one moment when both rows
    // apply. After the poll() below the muted row no longer does.
    tool().engine()->refreshMicAccess();
    EXPECT_EQ(tool().status(), u"Mic muted for a moment"_s) << "the muted row comes before refused access";
    tool().engine()->poll();
    EXPECT_EQ(tool().status(), u"Needs microphone access"_s);
    // Shares its status text with Denied, but unlike Denied it raises no attention.
    access = MuteEngine::MicAccess::NotDetermined;
    tool().engine()->poll();
    EXPECT_EQ(tool().status(), u"Needs microphone access"_s);
    EXPECT_FALSE(tool().attention()) << "not asked yet is no card";

    access = MuteEngine::MicAccess::Allowed;
    tool().engine()->setPaused(true);
    EXPECT_EQ(tool().status(), u"Paused"_s);
    tool().engine()->setPaused(false);
    tool().engine()->setMode(MuteEngine::ListenMode::Always);
    // With nobody recording, the status can only come from the Always mode, which needs no call.
    platform.fakeAudioSystem().update([](AudioSnapshot &s) { s.processes.clear(); });
    tool().engine()->poll();
    EXPECT_EQ(tool().status(), u"Listening"_s);
    // The source itself stays in the snapshot; having no default source is enough for the tool to
    // find no microphone.
    platform.fakeAudioSystem().update([](AudioSnapshot &s) { s.defaultSource.clear(); });
    tool().engine()->poll();
    EXPECT_EQ(tool().status(), u"No microphone found"_s);
    tool().deactivate();
}

TEST_F(SordivaToolTest, TurningOnClearsAPause)
{
    tool().engine()->setPaused(true);
    tool().activate();
    EXPECT_FALSE(tool().engine()->isPaused());
    // The fallback is true, so a missing key would fail here: the cleared pause has to be stored
    // as false.
    EXPECT_EQ(tool().defaults().boolValue(u"Paused"_s, true), false);
    tool().deactivate();
}

TEST_F(SordivaToolTest, RefusedAccessComesBeforeTheEngineError)
{
    tool().activate();
    recorder(u"us.zoom.Zoom"_s);
    tool().engine()->poll();
    // Set before the cough, so that the mute itself is refused and leaves the engine with an
    // error.
    platform.fakeAudioSystem().failing = {u"mic"_s};
    cough();
    ASSERT_TRUE(tool().engine()->lastError().has_value());
    ASSERT_TRUE(tool().attention());
    EXPECT_EQ(tool().attention()->message, *tool().engine()->lastError());
    EXPECT_EQ(tool().attention()->fixTitle, u"Open Sordiva"_s);

    // Only the permission changes here, so the new message shows which of the two problems is put
    // first.
    access = MuteEngine::MicAccess::Denied;
    tool().engine()->refreshMicAccess();
    ASSERT_TRUE(tool().attention());
    EXPECT_EQ(tool().attention()->message, u"Sordiva can't use the microphone, so it can't hear coughs on calls."_s);
    // This card has no action to run, since the permission is not the tool's to give.
    EXPECT_FALSE(tool().attention()->fix);
    tool().deactivate();
}

TEST_F(SordivaToolTest, NoSoundServerIsSaid)
{
    // The tool is never activated in this test: a missing sound server is reported even while the
    // tool is off.
    platform.fakeAudioSystem().reason = u"No sound server is running."_s;
    ASSERT_TRUE(tool().attention());
    EXPECT_EQ(tool().attention()->message, u"No sound server is running."_s);
}

TEST_F(SordivaToolTest, TallyAndThePictureWhileMuted)
{
    EXPECT_EQ(tool().today(), (ToolTally{0, u"muted"_s}));
    EXPECT_FALSE(tool().menuBarOverride());

    tool().activate();
    recorder(u"us.zoom.Zoom"_s);
    tool().engine()->poll();
    cough();
    ASSERT_TRUE(sourceMuted());
    EXPECT_EQ(tool().today(), (ToolTally{1, u"muted"_s}));
    const auto first = tool().menuBarOverride();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), MenuBarOverride::Kind::Image);
    EXPECT_EQ(first->label(), u"Sordiva: your mic is muted for a moment"_s);
    // Copies of one picture share a cache key, while a picture drawn anew for each call would have
    // its own.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tool().menuBarOverride()->picture().cacheKey(), first->picture().cacheKey()) << "one picture, shared";

    // Two seconds outlast the hold. The tick then finds it over and asks for the unmute, which
    // settle() answers.
    platform.fakeClock().advance(2.0);
    tool().engine()->tickHold();
    settle();
    EXPECT_FALSE(tool().menuBarOverride());
    EXPECT_FALSE(sourceMuted());
    tool().deactivate();
}

TEST_F(SordivaToolTest, QuittingGivesTheDeviceBackWhetherOrNotTheToolIsOn)
{
    // The engine holds a mute without the tool turned on (as the stand-alone app's engine would).
    recorder(u"us.zoom.Zoom"_s);
    tool().engine()->start();
    cough();
    ASSERT_TRUE(sourceMuted());
    ASSERT_FALSE(tool().isRunning());

    // The tool is not running, so ending the engine must not depend on the tool having been turned
    // on.
    tool().willTerminate();
    settle();
    EXPECT_FALSE(tool().engine()->isMuted());
    EXPECT_FALSE(sourceMuted());
    EXPECT_EQ(listener, nullptr) << "listening ended";
    ASSERT_FALSE(tool().engine()->events().empty());
    // The mute's entry in the history is closed as well, not left open by the quit.
    EXPECT_TRUE(tool().engine()->events().front().end.has_value());
}

TEST_F(SordivaToolTest, QuittingWhileOnTurnsTheToolOff)
{
    tool().activate();
    recorder(u"us.zoom.Zoom"_s);
    tool().engine()->poll();
    cough();
    tool().willTerminate();
    settle();
    // Here the tool itself was on, so quitting has to turn it off besides giving the microphone
    // back.
    EXPECT_FALSE(tool().isRunning());
    EXPECT_FALSE(sourceMuted());
}

// A run killed during a hold left the microphone muted, and the next start cannot tell that mute
// from one the user made again by hand: the suite says so and offers to unmute, until the user
// answers one way or the other.
struct LeftMutedCase
{
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char *name;
    // What happens once the card is shown; both Unmute cases press the card's button.
    enum class Then { Nothing, UnmutedElsewhere, UnmutePressed, UnmuteRefused } then;
    size_t writes;       // what Sordiva wrote to the microphone
    bool muted;          // the microphone at the end
    // Whether the defaults still hold the marker, from which the card can be shown again.
    bool markerKept;
    bool attention;
};

class LeftMuted : public SordivaToolTest, public ::testing::WithParamInterface<LeftMutedCase> {};

TEST_P(LeftMuted, IsShownUntilTheUserUnmutesHereOrElsewhere)
{
    using Then = LeftMutedCase::Then;
    const LeftMutedCase &row = GetParam();
    platform.fakeAudioSystem().update([](AudioSnapshot &s) { s.sources[0].mute = true; });
    // No pid: the run that wrote it is gone.
    const QDateTime since = platform.fakeClock().now();
    // Has to be stored before activate(), after which the card is expected.
    tool().defaults().setValue(u"MuteMarker"_s, MuteMarker{u"mic"_s, {false, {}}, {true, {}}, since, {}}.toJson());
    QSignalSpy changed(&tool(), &ToolModule::changed);
    tool().activate();
    settle();
    const auto shown = tool().attention();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, u"Your mic was left muted when Sordiva stopped unexpectedly."_s);
    EXPECT_EQ(shown->fixTitle, u"Unmute"_s);
    ASSERT_TRUE(shown->fix);
    // Turning the tool on only shows the card. It must not unmute by itself, because the user may
    // have wanted this mute.
    EXPECT_TRUE(platform.fakeAudioSystem().writes.empty());

    // Drops the signals of the activation, so that the count below covers the user's answer alone.
    changed.clear();
    switch (row.then) {
    case Then::Nothing:
        break;
    case Then::UnmutedElsewhere:
        platform.fakeAudioSystem().update([](AudioSnapshot &s) { s.sources[0].mute = false; });
        break;
    case Then::UnmuteRefused:
        // Fails the write that the button makes; the rest is the same as for UnmutePressed.
        platform.fakeAudioSystem().failing = {u"mic"_s};
        [[fallthrough]];
    case Then::UnmutePressed:
        shown->fix();
        EXPECT_FALSE(tool().attention()) << "gone while the write is on its way";
        break;
    }
    settle();
    // A refused write counts too: unmute_refused ends with one write, the microphone still muted,
    // the marker kept and the card back after it had gone.
    EXPECT_EQ(platform.fakeAudioSystem().writes.size(), row.writes);
    EXPECT_EQ(sourceMuted(), row.muted);
    EXPECT_EQ(tool().defaults().contains(u"MuteMarker"_s), row.markerKept);
    EXPECT_EQ(tool().attention().has_value(), row.attention);
    if (row.then != Then::Nothing) {
        EXPECT_GE(changed.count(), 1) << "the suite hears of it";
    }
    tool().deactivate();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftMuted,
    ::testing::Values(LeftMutedCase{"no_answer_yet", LeftMutedCase::Then::Nothing, 0, true, true, true},
                      LeftMutedCase{"unmuted_elsewhere", LeftMutedCase::Then::UnmutedElsewhere, 0, false, false, false},
                      LeftMutedCase{"unmute_pressed", LeftMutedCase::Then::UnmutePressed, 1, false, false, false},
                      LeftMutedCase{"unmute_refused", LeftMutedCase::Then::UnmuteRefused, 1, true, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

}
