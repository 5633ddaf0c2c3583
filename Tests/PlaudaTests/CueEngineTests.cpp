/*
 * Runs a CueEngine over fakes and checks what it makes of settings, polls, screen reports and
 * listener events. A test prepares the store and the fixture's fields, calls engine(), which
 * builds the engine on first use, and then moves time with the scheduler or sends events through
 * the shared log. Results are read back from the engine's status and counts, from the HUDs it
 * showed and from the fake keys, audio and display. An event can only be sent after a listener has
 * put its callback in the log, so the engine has to be started first.
 */
#include "CueEngine.h"
#include "FakeListener.h"
#include "PerformerFakes.h"

#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "FakeDisplaySleep.h"
#include "FakeMediaKeys.h"
#include "FakeProcesses.h"
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A process that holds the microphone. Tests vary the pid, which tells the engine's own process
// from others, and the name, which shows up in the status.
AudioProcess recorder(qint64 pid, const QString &name)
{
    AudioProcess process;
    process.pid = pid;
    process.name = name;
    process.bundleID = u"us.zoom.Zoom"_s;
    process.isRunningInput = true;
    return process;
}

// The engine over fakes: a sound server with one microphone and one output, a listener that
// records, and a screen the test locks.
class CueEngineTest : public ::testing::Test, protected PerformerFakes
{
protected:
    // The callbacks capture the fixture and read its fields when called, so a test can change
    // processes or canPost while the engine runs and the next call sees it.
    CueEngine::Dependencies deps()
    {
        CueEngine::Dependencies deps;
        // Listeners made later share the one log, so its counts of starts and retunes run on
        // across a pause and resume.
        deps.makeListener = [this] { return std::make_unique<FakeListener>(log); };
        deps.processes = [this] { return processes; };
        // Tests give a recorder this pid to stand for the engine's own recording.
        deps.ownPID = 4242;
        deps.micAuthorization = [this] { return access; };
        deps.postEventAccess = [this] { return canPost; };
        deps.showHUD = [this](const HUDContent &content) { huds.push_back(content); };
        deps.watchScreen = [this](std::function<void(bool)> report) {
            screen = std::move(report);
            // What is returned ends the watch. It empties screen, so a test can tell from that
            // field whether the engine is still watching.
            return [this] { screen = {}; };
        };
        return deps;
    }
    // Building is put off to the first call so that a test can first fill the store or set a
    // failure.
    CueEngine &engine()
    {
        if (!m_engine)
            m_engine = std::make_unique<CueEngine>(store, performer, clock, scheduler, deps());
        return *m_engine;
    }
    void gesture(Gesture gesture, CueSound sound = CueSound::Clap)
    {
        // A failed ASSERT leaves only this helper, not the calling test. It keeps an empty
        // callback from being called, which would throw.
        ASSERT_TRUE(log->onEvent);
        log->onEvent(CueGesture{gesture, sound, 1.0, 0.9f});
        settle();
    }

    // Uses the clock from the PerformerFakes base, which is constructed before the members of this
    // class.
    FakeScheduler scheduler{clock};
    std::shared_ptr<FakeListener::Log> log = std::make_shared<FakeListener::Log>();
    std::vector<AudioProcess> processes;
    CueEngine::MicAccess access = CueEngine::MicAccess::Allowed;
    bool canPost = true;
    std::vector<HUDContent> huds;
    std::function<void(bool)> screen;

private:
    // Declared last so that it is destroyed first: its callbacks reach into the log, huds and
    // screen above, which have to outlive it.
    std::unique_ptr<CueEngine> m_engine;
};

TEST_F(CueEngineTest, AnEmptyStoreListensForClapsWithTheDefaultActions)
{
    engine().start();
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Listening);
    EXPECT_EQ(log->starts, 1);
    EXPECT_EQ(engine().statusTitle(), u"Listening"_s);
    EXPECT_EQ(engine().statusDetail(), u"Clap twice to Play/Pause, three times to skip to the next track."_s);
    EXPECT_TRUE(engine().pausesDuringCalls());
    EXPECT_TRUE(engine().pausesWhenLocked());
    EXPECT_EQ(engine().sensitivity(), Sensitivity::Normal);
    // Polls keep the running listener.
    scheduler.advance(3.0);
    EXPECT_EQ(log->starts, 1);
}

struct SettingsCase
{
    const char *name;
    QString key;
    QJsonValue stored;
    // A predicate rather than an expected value, since the settings differ in type.
    std::function<bool(const CueEngine &)> holds;
};
// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one the fixture already has.
class CueEngineSettingsTable : public CueEngineTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(CueEngineSettingsTable, MalformedValuesGiveTheirDefaults)
{
    // Stored before engine() is first called, so the engine is built over this value.
    store.setValue(GetParam().key, GetParam().stored);
    EXPECT_TRUE(GetParam().holds(engine()));
}

// Valid and malformed values sit side by side, so a reader that always gave the default would fail
// on "snap", "high", "muteMic" and false. Values of the wrong type are not converted: the number 0
// for PauseDuringCalls leaves it on, and "Snap" with a capital still means claps.
INSTANTIATE_TEST_SUITE_P(
    Cases, CueEngineSettingsTable,
    ::testing::Values(
        SettingsCase{"snap_capital", u"ListenFor"_s, u"Snap"_s, [](const CueEngine &e) { return e.sound() == CueSound::Clap; }},
        SettingsCase{"snap", u"ListenFor"_s, u"snap"_s, [](const CueEngine &e) { return e.sound() == CueSound::Snap; }},
        SettingsCase{"medium", u"Sensitivity"_s, u"medium"_s,
                     [](const CueEngine &e) { return e.sensitivity() == Sensitivity::Normal; }},
        SettingsCase{"high", u"Sensitivity"_s, u"high"_s, [](const CueEngine &e) { return e.sensitivity() == Sensitivity::High; }},
        SettingsCase{"pause", u"DoubleAction"_s, u"pause"_s,
                     [](const CueEngine &e) { return e.doubleAction() == CueAction::PlayPause; }},
        SettingsCase{"action_number", u"TripleAction"_s, 3,
                     [](const CueEngine &e) { return e.tripleAction() == CueAction::NextTrack; }},
        SettingsCase{"mute_mic", u"TripleAction"_s, u"muteMic"_s,
                     [](const CueEngine &e) { return e.tripleAction() == CueAction::MuteMic; }},
        SettingsCase{"listening_text", u"Listening"_s, u"true"_s, [](const CueEngine &e) { return e.isOn(); }},
        SettingsCase{"listening_false", u"Listening"_s, false, [](const CueEngine &e) { return !e.isOn(); }},
        SettingsCase{"calls_number", u"PauseDuringCalls"_s, 0, [](const CueEngine &e) { return e.pausesDuringCalls(); }},
        SettingsCase{"shortcut_number", u"DoubleShortcut"_s, 5, [](const CueEngine &e) { return e.doubleShortcut().isEmpty(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CueEngineTest, SettingsWriteThroughAndOnlyTheRightOnesPoll)
{
    engine().start();
    // The log gains one entry in playing with each poll, so its size serves as a poll counter.
    const int polls = log->playing.size();
    engine().setDoubleShortcut(u"Lights"_s);
    EXPECT_EQ(store.value(u"DoubleShortcut"_s), QJsonValue(u"Lights"_s));
    // A new shortcut name is only stored; changing the action, below, also polls once at once.
    EXPECT_EQ(int(log->playing.size()), polls);
    engine().setDoubleAction(CueAction::MuteSound);
    EXPECT_EQ(store.value(u"DoubleAction"_s), QJsonValue(u"muteSound"_s));
    EXPECT_EQ(int(log->playing.size()), polls + 1);
    engine().setSound(CueSound::Snap);
    engine().setSensitivity(Sensitivity::Low);
    EXPECT_EQ(store.value(u"ListenFor"_s), QJsonValue(u"snap"_s));
    EXPECT_EQ(store.value(u"Sensitivity"_s), QJsonValue(u"low"_s));
    // Sound and sensitivity retune the listener that is running, once each, without opening the
    // microphone again.
    EXPECT_EQ(log->retunes, 2);
    EXPECT_EQ(log->starts, 1);
}

TEST_F(CueEngineTest, PausesWhileAnotherAppHasTheMicAndResumes)
{
    engine().start();
    processes = {recorder(77, u"Zoom"_s)};
    // The process list is looked at on the poll, so a change shows within one second and not
    // before.
    scheduler.advance(1.0);
    EXPECT_EQ(engine().status(), (CueEngine::Status{CueEngine::Status::PausedForCall, u"Zoom"_s}));
    EXPECT_EQ(engine().statusDetail(), u"Zoom is using the microphone. Tappora resumes when it stops."_s);
    EXPECT_FALSE(log->running);
    processes.clear();
    scheduler.advance(1.0);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Listening);
    // Pausing closes the listener, so resuming counts as a second start.
    EXPECT_EQ(log->starts, 2);

    // Our own recording never pauses us, and with the setting off nobody else does.
    processes = {recorder(4242, u"Quillo"_s)};
    scheduler.advance(1.0);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Listening);
    engine().setPausesDuringCalls(false);
    processes = {recorder(77, u"Zoom"_s)};
    scheduler.advance(1.0);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Listening);
}

TEST_F(CueEngineTest, TheLastScreenReportDecides)
{
    engine().start();
    // Calling an empty std::function throws, so the test stops here if the engine isn't watching.
    ASSERT_TRUE(screen);
    screen(true);
    // Screen reports act at once: no time passes between the report and the check.
    EXPECT_EQ(engine().status().kind, CueEngine::Status::PausedLocked);
    EXPECT_FALSE(log->running);
    screen(false);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Listening);
    engine().setPausesWhenLocked(false);
    screen(true);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Listening);
    engine().stop();
    // Stopping also has to end the watch, or later reports would still reach the engine.
    EXPECT_FALSE(screen);
}

TEST_F(CueEngineTest, AFailedStartIsRetriedEverySecond)
{
    log->failure = u"No microphone is available."_s;
    engine().start();
    EXPECT_EQ(engine().status(), (CueEngine::Status{CueEngine::Status::Failed, u"No microphone is available."_s}));
    EXPECT_EQ(engine().statusTitle(), u"Can't listen"_s);
    scheduler.advance(1.0);
    // Failed attempts count as starts too: one from start() and one from the poll a second later.
    EXPECT_EQ(log->starts, 2);
    // Nothing else is needed to recover; the next poll tries again and succeeds.
    log->failure.reset();
    scheduler.advance(1.0);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Listening);
}

TEST_F(CueEngineTest, AStoppedEngineNeverOpensTheMicrophone)
{
    engine().setOn(true);
    engine().setDoubleAction(CueAction::NextTrack);
    // Changing settings before start() must neither open a listener nor begin the polling, even
    // over five seconds.
    scheduler.advance(5.0);
    EXPECT_EQ(log->starts, 0);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Off);
    engine().start();
    // A second start() does nothing: there is still one listener and one scheduled poll, where a
    // doubled poll would show as two.
    engine().start();
    EXPECT_EQ(log->starts, 1);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    engine().setOn(false);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Off);
    EXPECT_FALSE(log->running);
}

struct DetailCase
{
    const char *name;
    CueAction doubleAction;
    CueAction tripleAction;
    QString doubleShortcut;
    QString detail;
};
// Shares the engine fixture, with the parameter mixed in as for the settings table.
class StatusDetailTable : public CueEngineTest, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(StatusDetailTable, SummarisesTheTwoGestures)
{
    engine().start();
    engine().setDoubleAction(GetParam().doubleAction);
    engine().setTripleAction(GetParam().tripleAction);
    engine().setDoubleShortcut(GetParam().doubleShortcut);
    EXPECT_EQ(engine().statusDetail(), GetParam().detail);
}

// A gesture set to Nothing drops out of the sentence, and whichever phrase then comes first takes
// the capital: "Three times" alone, but ", three times" after a double. A shortcut without a name
// reads as "a shortcut".
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusDetailTable,
    ::testing::Values(DetailCase{"both_nothing", CueAction::Nothing, CueAction::Nothing, {}, u"No actions set. Pick one below."_s},
                      DetailCase{"only_triple", CueAction::Nothing, CueAction::NextTrack, {}, u"Three times to skip to the next track."_s},
                      DetailCase{"empty_shortcut", CueAction::Shortcut, CueAction::Nothing, {}, u"Clap twice to run a shortcut."_s},
                      DetailCase{"named_shortcut", CueAction::Shortcut, CueAction::SleepDisplay, u"Lights"_s,
                                 u"Clap twice to run Lights, three times to sleep the display."_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CueEngineTest, KeepsTheSharpSoundsOfTheLastThreeSeconds)
{
    engine().start();
    for (const double at : {0.0, 1.0, 1.9, 0.6}) {
        // The steps add up, so the last sound comes at 3.5 s and the cut lies at 0.5 s.
        clock.advance(at);
        // The event's own time is 0 in each case, yet the check below expects the clock's time:
        // sounds are dated when the engine receives them.
        log->onEvent(CueTransient{0, -20});
    }
    // Heard at 0.0, 1.0, 2.9 and 3.5 s: the first is over three seconds old.
    ASSERT_EQ(engine().recentTransients().size(), 3u);
    EXPECT_EQ(engine().recentTransients().back(), clock.now());
}

TEST_F(CueEngineTest, MediaKeysNeedKeyboardAccess)
{
    engine().start();
    gesture(Gesture::Double);
    EXPECT_EQ(keys.pressed, std::vector<MediaKey>{MediaKey::Play});
    ASSERT_EQ(huds.size(), 1u);
    EXPECT_EQ(huds[0], (HUDContent{u"playpause.fill"_s, u"Play/Pause"_s, u"Double clap"_s}));
    EXPECT_EQ(engine().stats().total(), 1);
    EXPECT_EQ(engine().lastGesture()->result, u"Play/Pause"_s);

    // Takes effect with the next gesture, without a restart.
    canPost = false;
    // The engine is set to claps, yet it acts on a snap event: it takes the sound from the event
    // and doesn't filter by it.
    gesture(Gesture::Triple, CueSound::Snap);
    EXPECT_EQ(keys.pressed.size(), 1u);
    EXPECT_EQ(huds.back(), (HUDContent{u"lock.fill"_s, u"No media keys here"_s, u"Next track needs D-Bus or X11"_s}));
    // Only actions that were carried out are counted, so the refused key leaves the total at 1.
    EXPECT_EQ(engine().stats().total(), 1);
    EXPECT_TRUE(engine().needsPostEventAccess());
}

TEST_F(CueEngineTest, MuteMicTwiceMutesAndGivesBack)
{
    engine().setDoubleAction(CueAction::MuteMic);
    engine().start();
    gesture(Gesture::Double);
    EXPECT_TRUE(engine().micMutedByPlauda());
    // The engine's own flag and the state of the fake server are checked separately, since either
    // could change without the other.
    EXPECT_TRUE(audio.snapshot().sources[0].mute);
    EXPECT_EQ(huds.back().title, u"Microphone muted"_s);
    // The same gesture undoes the mute, and both the mute and its undoing count.
    gesture(Gesture::Double);
    EXPECT_FALSE(engine().micMutedByPlauda());
    EXPECT_FALSE(audio.snapshot().sources[0].mute);
    EXPECT_EQ(huds.back().title, u"Microphone on"_s);
    EXPECT_EQ(engine().stats().total(), 2);
}

TEST_F(CueEngineTest, AMuteTheServerRefusesIsNeitherShownAsDoneNorCounted)
{
    engine().setDoubleAction(CueAction::MuteMic);
    engine().start();
    // Makes the server refuse changes to this source, so the gesture is recognised but its action
    // fails.
    audio.failing.insert(u"mic"_s);
    gesture(Gesture::Double);
    EXPECT_FALSE(engine().micMutedByPlauda());
    EXPECT_EQ(huds.back().title, u"This microphone can't be muted"_s);
    EXPECT_EQ(engine().stats().total(), 0);
}

TEST_F(CueEngineTest, StopGivesTheMicrophoneBack)
{
    engine().setDoubleAction(CueAction::MuteMic);
    engine().start();
    gesture(Gesture::Double);
    ASSERT_TRUE(engine().micMutedByPlauda());
    engine().stop();
    // Needed here because gesture() settles only after its own event, not after stop().
    settle();
    EXPECT_FALSE(engine().micMutedByPlauda());
    EXPECT_FALSE(audio.snapshot().sources[0].mute);
    EXPECT_EQ(engine().status().kind, CueEngine::Status::Off);
    // No poll may be left behind, as it could open the microphone again.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(CueEngineTest, OtherActionsAndTheirConfirmations)
{
    engine().setDoubleAction(CueAction::MuteSound);
    engine().setTripleAction(CueAction::SleepDisplay);
    engine().start();
    gesture(Gesture::Double);
    EXPECT_EQ(huds.back().title, u"Sound muted"_s);
    gesture(Gesture::Double);
    EXPECT_EQ(huds.back().title, u"Sound on"_s);
    // Sleeping the display adds no HUD, so the number shown so far has to stay the same, though
    // the action still counts.
    const size_t shown = huds.size();
    gesture(Gesture::Triple);
    EXPECT_EQ(display.sleeps, 1);
    EXPECT_EQ(huds.size(), shown);
    EXPECT_EQ(engine().lastGesture()->result, u"Sleep display"_s);
    EXPECT_EQ(engine().stats().total(), 3);

    engine().setTripleAction(CueAction::Nothing);
    gesture(Gesture::Triple, CueSound::Snap);
    // Doing nothing is still recorded as the last gesture, but it shows no HUD and isn't counted.
    EXPECT_EQ(engine().lastGesture()->result, u"Nothing"_s);
    EXPECT_EQ(huds.size(), shown);
    EXPECT_EQ(engine().stats().total(), 3);

    engine().setTripleAction(CueAction::Shortcut);
    gesture(Gesture::Triple);
    // With no shortcut picked the user is told to pick one; nothing is launched and the total
    // stays at 3.
    EXPECT_EQ(huds.back().title, u"Pick a shortcut in Tappora"_s);
    EXPECT_TRUE(launched.started.empty());
    EXPECT_EQ(engine().stats().total(), 3);

    // A rejection is kept apart from the last gesture and doesn't replace it.
    log->onEvent(CueRejected{u"too slow"_s, 2, 3.0});
    EXPECT_EQ(engine().lastRejection()->reason, u"too slow"_s);
    EXPECT_EQ(engine().lastGesture()->result, u"Pick a shortcut in Tappora"_s);
}

}
