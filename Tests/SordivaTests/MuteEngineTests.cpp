/*
 * Runs a MuteEngine with an AudioSystemMuter over fake audio, time, settings and listeners, so
 * each test decides what the microphone hears and how much time passes. Settings are stored first,
 * then make() builds the engine and start() runs it; call() rewrites the audio snapshot, and a
 * poll() or a scheduler advance lets the engine notice. The engine gets its listeners through
 * makeListener, and tests feed frames to the newest one with listener()->hear(). Results are read
 * from the engine's status, events and counts, and also from the snapshot's mute flag and the
 * store. Audio and scheduler are built on the same FakeClock that tests pass to hear().
 */
#include "MuteEngine.h"

#include "FakeAudioSystem.h"
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "FakeSoundListener.h"
#include "MuteState.h"
#include "QtPrinters.h"
#include "SessionEvents.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The session is never locked here. Sleep and wake come from the tests, which emit the inherited
// signals on this object themselves.
class ScriptedSession final : public SessionEvents
{
public:
    bool isLocked() const override { return false; }
};

// Enough to mute while the coughs group is enabled, as no speech stands beside it. Tests that hear
// it twice reuse the same 0.5, so only the clock.now() given to hear() tells the two apart.
const SoundFrame cough{{{u"cough"_s, 0.9}}, 0.5};

class MuteEngineTest : public ::testing::Test
{
protected:
    // Mid-morning, so that the few seconds a test advances can't cross midnight and split
    // todayTotal() over two days.
    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0))};
    FakeScheduler scheduler{clock};
    FakeAudioSystem audio{clock};
    FakeSettingsStore store;
    ScriptedSession session;
    std::vector<FakeSoundListener *> live; // the listeners the engine holds or dropped not yet
    std::map<QString, SordivaError> failing; // device uid → why its listener cannot start
    // Counts calls to makeListener, including those whose listener then fails to start. It never
    // goes down, so a restart shows as one more even though the old listener is gone from `live`.
    int made = 0;
    // Declared last so that it is destroyed first: listeners dying with it still run onDestroy,
    // which erases from `live`, and the store, session and scheduler it was given are still there.
    std::unique_ptr<MuteEngine> engine;

    void SetUp() override
    {
        AudioSource mic = FakeAudioSystem::microphone(u"mic"_s);
        mic.description = u"Desk Mic"_s;
        AudioSource headset = FakeAudioSystem::microphone(u"headset"_s);
        headset.description = u"Headset"_s;
        // `mic` stands first and is the default, so sources[0] and the default input are the same
        // device. The descriptions, not the uids, are what status() and lastError() show.
        audio.setSnapshot(AudioSnapshot{.connected = true, .sources = {mic, headset}, .defaultSource = u"mic"_s});
    }

    // Builds the engine without starting it. Whatever the engine is to load must be in the store
    // before this call. Without timers a test moves the engine by poll(); with them, by
    // scheduler.advance(). The reference is good until the next make().
    MuteEngine &make(bool timers = false)
    {
        MuteEngine::Dependencies deps;
        // These functions read the snapshot anew at each call, so a process added after make() is
        // seen at the next poll.
        deps.processes = [this] { return audio.snapshot().processes; };
        deps.inputDevices = [this](const std::vector<quint32> &ids) {
            return AudioDevices::inputDevices(audio.snapshot(), ids);
        };
        deps.defaultInput = [this] { return AudioDevices::defaultInput(audio.snapshot()); };
        deps.makeListener = [this](const AudioDeviceInfo &device) {
            ++made;
            auto listener = std::make_unique<FakeSoundListener>(device.uid);
            if (failing.count(device.uid))
                listener->failure = failing.at(device.uid);
            // Taken before the move below, which leaves `listener` null. The engine owns the
            // object; `live` only watches it.
            FakeSoundListener *raw = listener.get();
            live.push_back(raw);
            // Without this, listener() could return a destroyed object, and the tests that expect
            // a null listener after a pause, sleep or stop would fail.
            listener->onDestroy = [this, raw] { std::erase(live, raw); };
            return std::unique_ptr<SoundListener>(std::move(listener));
        };
        deps.makeMuter = [this] { return std::make_unique<AudioSystemMuter>(audio); };
        // A process with this pid is the engine's own. call() uses 4242, so its program counts as
        // another app.
        deps.ownPID = 100;
        deps.clock = &clock;
        deps.scheduler = &scheduler;
        deps.session = &session;
        deps.runsTimers = timers;
        engine = std::make_unique<MuteEngine>(store, std::move(deps));
        return *engine;
    }

    // A program recording from `source`.
    void call(const QString &bundleID, const QString &source = u"mic"_s)
    {
        // Replaces the whole process list. A second call() therefore moves the one caller to
        // another app or source instead of adding a second, and drops any player set before. The
        // caller records but doesn't play.
        audio.update([&](AudioSnapshot &snapshot) {
            snapshot.processes = {AudioProcess{.id = 7, .pid = 4242, .name = u"Caller"_s, .bundleID = bundleID,
                                               .binary = u"caller"_s, .isRunningInput = true, .sources = {source}}};
        });
    }
    // The newest listener, or null when the engine holds none; tests that expect one assert that
    // before they use it.
    FakeSoundListener *listener() const { return live.empty() ? nullptr : live.back(); }
    // Reads the device's flag rather than the engine's opinion, isMuted(). The name must be in the
    // snapshot, since the result is dereferenced unchecked.
    bool sourceMuted(const QString &name = u"mic"_s) const { return audio.snapshot().source(name)->mute; }
};

// `stored` is put in the store before the engine is built; an undefined value means the key is
// left out altogether.
struct HoldCase
{
    const char *name;
    QJsonValue stored;
    double expected;
};
class StoredHold : public MuteEngineTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(StoredHold, LoadsOnlyOfferedHoldTimes)
{
    if (!GetParam().stored.isUndefined())
        store.setValue(u"HoldSeconds"_s, GetParam().stored);
    EXPECT_EQ(make().holdSeconds(), GetParam().expected);
}

// 2.5 is a number but not one of the offered times, so loading falls back to 1.5, just as for a
// missing key or a string.
INSTANTIATE_TEST_SUITE_P(Cases, StoredHold, ::testing::Values(
    HoldCase{"absent", QJsonValue(QJsonValue::Undefined), 1.5}, HoldCase{"not_offered", 2.5, 1.5},
    HoldCase{"a_string", u"3"_s, 1.5}, HoldCase{"offered", 3, 3.0}),
    [](const auto &info) { return std::string(info.param.name); });

struct GroupsCase
{
    const char *name;
    QJsonValue stored;
    std::set<SoundGroup> expected;
};
class StoredGroups : public MuteEngineTest, public ::testing::WithParamInterface<GroupsCase> {};

TEST_P(StoredGroups, LoadsKnownGroups)
{
    if (!GetParam().stored.isUndefined())
        store.setValue(u"SoundGroups"_s, GetParam().stored);
    EXPECT_EQ(make().enabledGroups(), GetParam().expected);
}

const std::set<SoundGroup> allFour{SoundGroup::Coughs, SoundGroup::Dogs, SoundGroup::Baby, SoundGroup::Door};
// An unknown name is dropped alone, but one element that isn't a string voids the whole array and
// gives the default of all four. An array with no known name is still a valid choice: it enables
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, StoredGroups, ::testing::Values(
    GroupsCase{"absent", QJsonValue(QJsonValue::Undefined), allFour},
    GroupsCase{"unknown_name_dropped", QJsonArray{u"dogs"_s, u"cats"_s}, {SoundGroup::Dogs}},
    GroupsCase{"not_all_strings", QJsonArray{u"dogs"_s, 3}, allFour},
    GroupsCase{"no_known_name", QJsonArray{u"cats"_s}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MuteEngineTest, SettingsAreStoredAsTheyChange)
{
    store.setValue(u"ListenMode"_s, u"Always"_s);
    MuteEngine &muter = make();
    EXPECT_EQ(muter.mode(), MuteEngine::ListenMode::DuringCalls) << "only exactly \"always\" counts";
    muter.setEnabledGroups({SoundGroup::Door, SoundGroup::Coughs});
    // Array equality depends on order: coughs are stored before the door although the call names
    // the door first.
    EXPECT_EQ(store.value(u"SoundGroups"_s).toArray(), (QJsonArray{u"coughs"_s, u"door"_s}));
    muter.setHoldSeconds(2.5);
    EXPECT_EQ(store.value(u"HoldSeconds"_s).toDouble(), 2.5);
    // The new hold must reach the controller at once, not only the store.
    EXPECT_EQ(muter.controller().hold(), 2.5);
    muter.setMode(MuteEngine::ListenMode::Always);
    EXPECT_EQ(store.value(u"ListenMode"_s).toString(), u"always"_s);
    muter.setPaused(true);
    EXPECT_EQ(store.value(u"Paused"_s).toBool(), true);
    EXPECT_EQ(made, 0) << "a stopped engine starts nothing";
}

TEST_F(MuteEngineTest, AlwaysModeGuardsTheDefaultInputWithoutACall)
{
    store.setValue(u"ListenMode"_s, u"always"_s);
    MuteEngine &muter = make();
    muter.start();
    // No app is named, because no process is recording. start() has already chosen the device,
    // without a poll.
    EXPECT_EQ(muter.status(), (MuteEngine::Status{MuteEngine::Status::Kind::Listening, std::nullopt, u"Desk Mic"_s}));
    ASSERT_NE(listener(), nullptr);
    listener()->hear(clock.now(), cough);
    EXPECT_TRUE(muter.isMuted());
    // The fake's snapshot shows the mute although answerWrites() hasn't been called.
    EXPECT_TRUE(sourceMuted());
    ASSERT_EQ(muter.events().size(), 1u);
    EXPECT_EQ(muter.events().front().kind, SoundKind::Cough);
    EXPECT_EQ(muter.todayTotal(), 1);
}

TEST_F(MuteEngineTest, AnIdlePollSaysNothingAndACallStartingIsAChange)
{
    MuteEngine &muter = make(true);
    muter.start();
    int changes = 0;
    QObject::connect(&muter, &MuteEngine::changed, [&] { ++changes; });
    // One such second is enough for the timer to notice the call further down, so zero changes
    // here means quiet polls, not a timer that never fired.
    for (int i = 0; i < 5; ++i)
        scheduler.advance(1.0);
    EXPECT_EQ(changes, 0) << "waiting for a call, nothing changed";
    call(u"us.zoom.Zoom"_s);
    scheduler.advance(1.0);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(muter.status().kind, MuteEngine::Status::Kind::Listening);
}

TEST_F(MuteEngineTest, TheListenerIsToldWhetherACallIsOnAndAnotherAppPlays)
{
    store.setValue(u"ListenMode"_s, u"always"_s);
    MuteEngine &muter = make();
    const AudioProcess player{.id = 9, .pid = 5000, .name = u"Music"_s, .isRunningOutput = true};
    audio.update([&](AudioSnapshot &snapshot) { snapshot.processes = {player}; });
    muter.start();
    ASSERT_NE(listener(), nullptr);
    EXPECT_FALSE(listener()->callIsPlaying) << "music, and no call";
    // The player leaves the list here, so from now on only the caller can turn the flag on.
    call(u"us.zoom.Zoom"_s);
    muter.poll();
    EXPECT_FALSE(listener()->callIsPlaying) << "the call app only records";
    audio.update([](AudioSnapshot &snapshot) { snapshot.processes.front().isRunningOutput = true; });
    muter.poll();
    EXPECT_TRUE(listener()->callIsPlaying) << "the other side is heard";
    // The call is still on, as the caller keeps recording, but the only process playing has pid
    // 100, which is ownPID.
    audio.update([](AudioSnapshot &snapshot) {
        snapshot.processes.front().isRunningOutput = false;
        // Our own sounds never count.
        snapshot.processes.push_back(AudioProcess{.id = 8, .pid = 100, .name = u"Quillo"_s, .isRunningOutput = true});
    });
    muter.poll();
    EXPECT_FALSE(listener()->callIsPlaying);
}

TEST_F(MuteEngineTest, StatusNamesTheCallAppOrSaysAnAppUsesTheMic)
{
    MuteEngine &muter = make();
    muter.start();
    EXPECT_EQ(muter.status().kind, MuteEngine::Status::Kind::Waiting);
    EXPECT_EQ(made, 0);
    call(u"us.zoom.Zoom"_s);
    muter.poll();
    // The app's name comes from the bundle ID: the process itself is called "Caller". A bundle ID
    // the engine has no name for gives the general words below.
    EXPECT_EQ(muter.status(), (MuteEngine::Status{MuteEngine::Status::Kind::Listening, u"Zoom"_s, u"Desk Mic"_s}));
    call(u"org.example.Recorder"_s, u"headset"_s);
    muter.poll();
    EXPECT_EQ(muter.status(),
              (MuteEngine::Status{MuteEngine::Status::Kind::Listening, u"an app using the mic"_s, u"Headset"_s}));
    ASSERT_NE(listener(), nullptr);
    EXPECT_EQ(listener()->uid, u"headset"_s);
}

TEST_F(MuteEngineTest, PausedLiveCheckListensWithoutMuting)
{
    store.setValue(u"Paused"_s, true);
    // With a call already on, only the pause can keep the engine from listening.
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make();
    muter.start();
    EXPECT_EQ(muter.status().kind, MuteEngine::Status::Kind::Paused);
    EXPECT_EQ(listener(), nullptr);
    muter.setLiveCheck(true);
    ASSERT_NE(listener(), nullptr);
    EXPECT_TRUE(listener()->running);
    // Unpaused, this frame would mute: a cough of 0.85 against speech of 0.4 does so in
    // ACoughUnderSpeechDoesNotMute.
    listener()->hear(clock.now(), SoundFrame{{{u"cough"_s, 0.9}, {u"speech"_s, 0.3}}, 1});
    EXPECT_EQ(muter.liveLabels(), (std::vector<MuteEngine::LiveLabel>{{u"cough"_s, 0.9}, {u"speech"_s, 0.3}}));
    EXPECT_FALSE(muter.isMuted());
    EXPECT_FALSE(sourceMuted());
    muter.setLiveCheck(false);
    EXPECT_TRUE(muter.liveLabels().empty());
    EXPECT_EQ(listener(), nullptr);
}

TEST_F(MuteEngineTest, ADeafListenerIsRestartedAndTheThirdRestartSaysSo)
{
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make();
    muter.start();
    EXPECT_EQ(made, 1);
    // Deafness is counted from each listener's own start. The first starts at 0 s, so restarts
    // come at 2, 4 and 6 s, making listeners 2, 3 and 4; the error appears only at 6 s.
    for (int restart = 1; restart <= 3; ++restart) {
        clock.advance(1.0);
        muter.poll();
        EXPECT_EQ(made, restart) << "not deaf before 2 s";
        clock.advance(1.0);
        muter.poll();
        EXPECT_EQ(made, restart + 1);
        EXPECT_EQ(muter.lastError().has_value(), restart == 3);
    }
    EXPECT_EQ(muter.lastError().value_or(QString()), u"Can't hear Desk Mic. Sordiva keeps trying."_s);
    clock.advance(0.5);
    // Being heard from is enough, whatever the sound: the call names no frame. The next poll then
    // clears the error and keeps this listener.
    listener()->hear(clock.now());
    muter.poll();
    EXPECT_EQ(made, 4);
    EXPECT_EQ(muter.lastError(), std::nullopt);
}

TEST_F(MuteEngineTest, AFailedStartWaitsTenSecondsButAnotherDeviceIsTriedAtOnce)
{
    failing[u"mic"_s] = SordivaError{SordivaError::Kind::NoMicrophone, {}};
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make();
    muter.start();
    EXPECT_EQ(made, 1);
    // A failed start is reported at once, unlike a deaf listener, which is reported only at its
    // third restart.
    EXPECT_EQ(muter.lastError().value_or(QString()), u"No microphone is available."_s);
    clock.advance(5);
    muter.poll();
    EXPECT_EQ(made, 1) << "no retry on the same device within 10 s";
    // Still 5 s after the failure. The wait belongs to the device that failed, so the headset gets
    // its listener now, and its success clears the error.
    call(u"us.zoom.Zoom"_s, u"headset"_s);
    muter.poll();
    EXPECT_EQ(made, 2);
    ASSERT_NE(listener(), nullptr);
    EXPECT_EQ(listener()->uid, u"headset"_s);
    EXPECT_EQ(muter.lastError(), std::nullopt);
}

TEST_F(MuteEngineTest, CoughsWhileMutedExtendTheHoldAndTheTimerGivesTheDeviceBack)
{
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make(true);
    muter.start();
    listener()->hear(clock.now(), cough);
    audio.answerWrites();
    ASSERT_TRUE(muter.isMuted());
    scheduler.advance(1.0);
    // The default hold is 1.5 s. The first cough alone would end the mute at 1.5 s; this one, at
    // 1.0 s, moves the end to 2.5 s. The checks fall at 2.4 s, still muted, and 2.7 s, given back.
    listener()->hear(clock.now(), cough);
    EXPECT_EQ(muter.events().size(), 1u) << "extended, not a new event";
    scheduler.advance(1.4);
    EXPECT_TRUE(muter.isMuted()) << "the hold counts from the last cough";
    scheduler.advance(0.3);
    audio.answerWrites();
    EXPECT_FALSE(muter.isMuted());
    EXPECT_FALSE(sourceMuted());
    ASSERT_EQ(muter.events().size(), 1u);
    EXPECT_TRUE(muter.events().front().end.has_value());
    EXPECT_EQ(muter.todayTotal(), 1);
}

// A cough whose first window sounds like a cry: the mute starts on that window, and the windows
// sharing at least half of its audio, which hear the cough whole, name it and move its count; a
// later window, which hears mostly what came after the cough, changes nothing.
TEST_F(MuteEngineTest, TheWindowsOverlappingTheFirstSettleTheKind)
{
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make(true);
    muter.start();
    listener()->hear(clock.now(), SoundFrame{{{u"baby_crying"_s, 0.5}}, 10.0});
    audio.answerWrites();
    ASSERT_TRUE(muter.isMuted());
    EXPECT_EQ(muter.events().front().kind, SoundKind::Baby);
    scheduler.advance(0.24);
    // The kind goes to the best score so far: 0.5 for the cry stands against 0.4 here and loses to
    // 0.7 in the next window.
    listener()->hear(clock.now(), SoundFrame{{{u"cough"_s, 0.4}}, 10.24});
    EXPECT_EQ(muter.events().front().kind, SoundKind::Baby) << "0.4 is less than the cry's 0.5";
    scheduler.advance(0.24);
    listener()->hear(clock.now(), SoundFrame{{{u"cough"_s, 0.7}, {u"baby_crying"_s, 0.2}}, 10.48});
    EXPECT_EQ(muter.events().front().kind, SoundKind::Cough);
    // The count moves from baby to cough. Map equality also rules out a baby entry left behind at
    // zero.
    EXPECT_EQ(muter.counts(clock.now()), (std::map<SoundKind, qint64>{{SoundKind::Cough, 1}}));
    EXPECT_EQ(store.value(u"MuteCountsByDay"_s).toObject().begin()->toObject(), (QJsonObject{{u"cough"_s, 1}}));
    scheduler.advance(0.24);
    // On score alone 0.9 would beat the cough's 0.7. It comes 0.72 s after the first window, too
    // late to count, while 0.48 s was still in time.
    listener()->hear(clock.now(), SoundFrame{{{u"baby_crying"_s, 0.9}}, 10.72});
    EXPECT_EQ(muter.events().front().kind, SoundKind::Cough) << "shares less than half of the first window";
    EXPECT_EQ(muter.events().size(), 1u);
    EXPECT_EQ(muter.todayTotal(), 1);
}

TEST_F(MuteEngineTest, SleepGivesTheDeviceBackAndClosesTheEvent)
{
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make(true);
    muter.start();
    listener()->hear(clock.now(), cough);
    ASSERT_TRUE(sourceMuted());
    // Everything must be done when the signal returns: no time is advanced and no poll is called
    // before the checks, because the machine is about to sleep.
    Q_EMIT session.willSleep();
    EXPECT_FALSE(sourceMuted());
    EXPECT_FALSE(muter.isMuted());
    EXPECT_TRUE(muter.events().front().end.has_value());
    EXPECT_EQ(listener(), nullptr);
    Q_EMIT session.didWake();
    EXPECT_NE(listener(), nullptr);
}

TEST_F(MuteEngineTest, StopGivesTheDeviceBackAndWaits)
{
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make(true);
    muter.start();
    muter.start();
    EXPECT_EQ(scheduler.pendingCount(), 1) << "one poll timer";
    listener()->hear(clock.now(), cough);
    ASSERT_TRUE(muter.isMuted());
    muter.stop();
    EXPECT_FALSE(sourceMuted());
    EXPECT_FALSE(muter.isMuted());
    // The call is still on, yet a stopped engine reports Waiting.
    EXPECT_EQ(muter.status().kind, MuteEngine::Status::Kind::Waiting);
    EXPECT_EQ(listener(), nullptr);
    // The cough came just before the stop, so no hold timer may be left behind either, besides the
    // poll timer.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// The user unmutes during a hold and mutes again at once: the mute is theirs from the first
// change; the event ends there, and neither the hold timer nor the stop writes anything.
TEST_F(MuteEngineTest, AHandChangeDuringAHoldEndsTheMuteAndIsKept)
{
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make(true);
    muter.start();
    listener()->hear(clock.now(), cough);
    audio.answerWrites();
    QCoreApplication::processEvents(); // the muter's last answer
    ASSERT_TRUE(muter.isMuted());
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources[0].mute = false; });
    EXPECT_FALSE(muter.isMuted());
    EXPECT_TRUE(muter.events().front().end.has_value());
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources[0].mute = true; });
    // Taken after both hand changes, so an equal count at the end covers the second cough, the 3 s
    // that outlast the 1.5 s hold, and the stop.
    const size_t writes = audio.writes.size();
    listener()->hear(clock.now(), cough);
    scheduler.advance(3.0);
    muter.stop();
    EXPECT_EQ(audio.writes.size(), writes);
    EXPECT_TRUE(sourceMuted());
    EXPECT_FALSE(store.contains(u"MuteMarker"_s));
}

TEST_F(MuteEngineTest, ACoughUnderSpeechDoesNotMute)
{
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make();
    muter.start();
    // The cough scores 0.85 in both frames; only speech falling from 0.9 to 0.4 lets the second
    // one mute.
    listener()->hear(clock.now(), SoundFrame{{{u"speech"_s, 0.9}, {u"cough"_s, 0.85}}, 1});
    EXPECT_FALSE(muter.isMuted());
    listener()->hear(clock.now(), SoundFrame{{{u"speech"_s, 0.4}, {u"cough"_s, 0.85}}, 2});
    EXPECT_TRUE(muter.isMuted());
}

TEST_F(MuteEngineTest, DisabledGroupsAndWeakScoresDoNotMute)
{
    call(u"us.zoom.Zoom"_s);
    MuteEngine &muter = make();
    muter.start();
    // Changed on a running engine, and in force from the next frame. The cough then fails by its
    // group despite 0.9, and the first knock by its score of 0.39 although its group is enabled.
    muter.setEnabledGroups({SoundGroup::Door});
    listener()->hear(clock.now(), cough);
    listener()->hear(clock.now(), SoundFrame{{{u"knock"_s, 0.39}}, 1});
    EXPECT_FALSE(muter.isMuted());
    listener()->hear(clock.now(), SoundFrame{{{u"knock"_s, 0.85}}, 1});
    EXPECT_TRUE(muter.isMuted());
    EXPECT_EQ(muter.events().front().kind, SoundKind::Knock);
}

}
