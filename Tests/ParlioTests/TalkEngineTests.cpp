/*
 * Drives the talk engine by hand through its life: poll() looks at the processes and the mic
 * permission and starts or ends calls, while tick() meters the levels of the live one. The fixture
 * supplies every dependency as a callback onto its own members, so a test changes a member and
 * then polls or ticks to see the effect. Scripted level sources leave a log behind, which shows
 * when the engine dropped or replaced them. Finished calls are checked both in the engine's
 * history and in its file.
 */
#include "AudioClients.h"
#include "FakeClock.h"
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "TalkEngine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using namespace Qt::Literals::StringLiterals;

namespace {
// A level source that gives what the test puts in and remembers how it was used.
struct ScriptedSource final : LevelSource
{
    // Held by shared pointer, so a test can still read it after the engine has destroyed the
    // source.
    struct Log
    {
        int starts = 0;
        int stops = 0;
        bool alive = false;
    };
    // The parameter hides the member and has been moved from by the time the body runs, so the
    // body must go through this->log; a plain log would be null.
    ScriptedSource(std::shared_ptr<Log> log, const float *level, std::optional<QString> failure)
        : log(std::move(log)), level(level), failure(std::move(failure)) { this->log->alive = true; }
    ~ScriptedSource() override { log->alive = false; }
    std::optional<QString> start() override
    {
        // Counts the attempt even when it fails. An empty result means the source started.
        ++log->starts;
        return failure;
    }
    void stop() override { ++log->stops; }
    float take() override { return *level; }

    std::shared_ptr<Log> log;
    // Points at the fixture's level and is read at each take(), so a test can change the level
    // while the source is in use.
    const float *level;
    std::optional<QString> failure;
};

// Turns decibels into amplitude: -20 dB gives 10 to the power -1, or 0.1.
float level(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// The default state is a Zoom process with its mic open and access allowed, so the first poll of a
// new engine starts a call.
class TalkEngineTest : public ::testing::Test
{
protected:
    TalkEngine::Dependencies dependencies(bool runsTimers = false)
    {
        TalkEngine::Dependencies deps;
        deps.processes = [this] { return processes; };
        // Each new source gets a new log and micLog moves on to it, so a test that wants the
        // earlier source's log has to copy the pointer first. The failure is copied here too:
        // changing micFailure later affects the next source, not this one.
        deps.makeMic = [this] { return std::make_unique<ScriptedSource>(micLog = std::make_shared<ScriptedSource::Log>(), &micLevel, micFailure); };
        deps.makeCall = [this](const std::vector<quint32> &ids) {
            callSets.push_back(ids);
            return std::make_unique<ScriptedSource>(callLog = std::make_shared<ScriptedSource::Log>(), &callLevel, callFailure);
        };
        deps.micAuthorization = [this] { return access; };
        deps.ownPID = 42;
        deps.now = [this] { return clock.now(); };
        deps.scheduler = &scheduler;
        // Off by default, which leaves polls and ticks to the test.
        deps.runsTimers = runsTimers;
        return deps;
    }
    std::unique_ptr<TalkEngine> engine(bool runsTimers = false)
    {
        return std::make_unique<TalkEngine>(dir.filePath(u"Parlio"_s), settings, dependencies(runsTimers));
    }
    // Polls once a second and ticks ten times in between, like the timers.
    void run(TalkEngine &e, double seconds)
    {
        // Rounded, since a product such as 59.9 * 10 may fall just under the whole number and lose
        // a tick. The first poll comes before time moves, so the last one is a second before the
        // end: run(e, 119) polls at 0 to 118 seconds.
        for (int tick = 0; tick < int(std::lround(seconds * 10)); ++tick) {
            if (tick % 10 == 0)
                e.poll();
            clock.advance(0.1);
            e.tick();
        }
    }
    // Talking on both sides in turn, so the call qualifies quickly.
    void talk(TalkEngine &e, double seconds)
    {
        for (int tick = 0; tick < int(std::lround(seconds * 10)); ++tick) {
            if (tick % 10 == 0)
                e.poll();
            // Turns last 20 ticks, or 2 seconds, and the user goes first. In 61 seconds both sides
            // get about half the time, well over the 20 seconds of talk a kept call needs.
            const bool mine = (tick / 20) % 2 == 0;
            micLevel = mine ? level(-20) : 0;
            callLevel = mine ? 0 : level(-20);
            clock.advance(0.1);
            e.tick();
        }
        // Silence again, so later ticks in a test do not add talk.
        micLevel = callLevel = 0;
    }

    QTemporaryDir dir;
    FakeSettingsStore settings;
    FakeClock clock;
    // Built on the clock, so it has to be declared after it.
    FakeScheduler scheduler{clock};
    std::vector<AudioProcess> processes{audioClient(7, u"us.zoom.Zoom"_s, true)};
    TalkEngine::MicAccess access = TalkEngine::MicAccess::Allowed;
    float micLevel = 0, callLevel = 0;
    std::optional<QString> micFailure, callFailure;
    std::shared_ptr<ScriptedSource::Log> micLog, callLog;
    std::vector<std::vector<quint32>> callSets;
};
}

struct QualifyCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char *name;
    double seconds;     // of metered call
    double talkSeconds; // of talk inside it, the rest silent
    bool kept;
};
class TalkEngineQualify : public TalkEngineTest, public ::testing::WithParamInterface<QualifyCase> {};
// The clock stands still here: the length of the call comes from the number of ticks alone, which
// puts the limits exactly on a tick.
TEST_P(TalkEngineQualify, KeepsCallsOfSixtySecondsWithTwentyOfTalk)
{
    const QualifyCase &c = GetParam();
    auto e = engine();
    e->poll();
    ASSERT_TRUE(e->live());
    // Others talk steadily for exactly the talk time (their voice after silence is heard from the
    // second tick on, and the hangover adds three): shape the call level to give that many ticks.
    const int talkTicks = int(std::lround(c.talkSeconds * 10));
    const int total = int(std::lround(c.seconds * 10));
    for (int tick = 0; tick < total; ++tick) {
        if (tick % 10 == 0 && tick > 0)
            e->poll();
        // For 20 seconds talkTicks is 200, so the level is up for ticks 1 to 197; those 197 and
        // the 3 of hangover make 200 ticks. Tick 0 stays silent.
        callLevel = tick >= 1 && tick < 1 + talkTicks - 3 ? level(-20) : 0;
        e->tick();
    }
    // Makes sure the shaping above gave the intended time, or the limit would be tested at the
    // wrong place.
    ASSERT_NEAR(e->live()->tally.others, c.talkSeconds, 1e-6);
    e->endCall();
    EXPECT_EQ(e->history().size(), c.kept ? 1 : 0);
    EXPECT_EQ(QFile::exists(e->storePath()), c.kept);
}
// The short cases miss one limit each by a single tick: 599 ticks of call, or 199 of talk.
INSTANTIATE_TEST_SUITE_P(Cases, TalkEngineQualify,
    ::testing::Values(QualifyCase{"exactly_sixty_and_twenty", 60, 20, true},
                      QualifyCase{"a_tick_short", 59.9, 20, false},
                      QualifyCase{"a_tick_of_talk_short", 60, 19.9, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The old records have two seconds of talk, too few for the engine to keep, but append() writes
// what it is given. They start 30 days back and a second apart, so old[0] is the one to go and
// old[1] comes first afterwards.
TEST_F(TalkEngineTest, TheFiveHundredAndFirstCallDropsTheOldest)
{
    QList<CallRecord> old;
    for (int i = 0; i < 500; ++i)
        old.append(CallRecord{QUuid::createUuid(), u"Zoom"_s, clock.now().addDays(-30).addSecs(i), {1, 1, 0, 60, 0, 0, -160}});
    QList<CallRecord> merged;
    ASSERT_EQ(CallHistoryFile(dir.filePath(u"Parlio/calls.json"_s)).append(old, merged), CallHistoryFile::Result::Saved);
    auto e = engine();
    ASSERT_EQ(e->history().size(), 500);
    talk(*e, 61);
    e->endCall();
    ASSERT_EQ(e->history().size(), 500);
    EXPECT_EQ(e->history().front(), old[1]);
    EXPECT_EQ(e->history().back().app, u"Zoom"_s);
    EXPECT_EQ(CallHistoryFile(e->storePath()).load(), e->history());
}

// A microphone that fails to start is reported but does not stop the call from being metered and
// kept. The failure has to be set before the first poll, which makes the source, and its reset
// reaches the source made for the second call, which clears the error.
TEST_F(TalkEngineTest, ASwitchOfAppRecordsTheFirstAndStartsAfresh)
{
    auto e = engine();
    micFailure = u"No microphone is available."_s;
    talk(*e, 61);
    EXPECT_EQ(e->lastError(), micFailure);
    micFailure.reset();
    processes = {audioClient(7, u"us.zoom.Zoom"_s, false), audioClient(9, u"com.discordapp.Discord"_s, true)};
    // The fake clock moves only when told to, so the poll below sees this same time.
    const QDateTime switchedAt = clock.now();
    e->poll();
    ASSERT_EQ(e->history().size(), 1);
    EXPECT_EQ(e->history().front().app, u"Zoom"_s);
    ASSERT_TRUE(e->live());
    EXPECT_EQ(e->live()->app.name, u"Discord"_s);
    EXPECT_EQ(e->live()->start, switchedAt);
    EXPECT_EQ(e->live()->tally, TalkMeter::Tally{});
    EXPECT_EQ(e->lastError(), std::nullopt);
}

TEST_F(TalkEngineTest, ANewProcessSetReplacesOnlyTheCallSource)
{
    auto e = engine();
    talk(*e, 5);
    const auto start = e->live()->start;
    const auto tally = e->live()->tally;
    // Kept before the poll, because a new source would put its own log in the fixture's members.
    const auto mic = micLog;
    const auto oldCall = callLog;
    processes.push_back(audioClient(8, u"us.zoom.Zoom"_s, false));
    e->poll();
    EXPECT_EQ(callSets.back(), (std::vector<quint32>{7, 8}));
    EXPECT_EQ(oldCall->stops, 1);
    EXPECT_FALSE(oldCall->alive);
    EXPECT_TRUE(callLog->alive);
    // The same log means that makeMic was not called again.
    EXPECT_EQ(mic, micLog);
    EXPECT_TRUE(mic->alive);
    EXPECT_EQ(e->live()->start, start);
    EXPECT_EQ(e->live()->tally, tally);
}

// The first closed minute and the later 119 seconds add up to 179, so the call would be gone if
// reopening did not restart the count. The second closing is first seen at the start of run(); the
// poll at 119 seconds finds the call live and the one at 120 ends it.
TEST_F(TalkEngineTest, ClosedMicEndsTheCallAfterTwoMinutes)
{
    auto e = engine();
    talk(*e, 61);
    processes = {audioClient(7, u"us.zoom.Zoom"_s, false)};
    run(*e, 60);
    // Reopened once: the count starts over.
    processes = {audioClient(7, u"us.zoom.Zoom"_s, true)};
    e->poll();
    processes = {audioClient(7, u"us.zoom.Zoom"_s, false)};
    run(*e, 119);
    e->poll();
    ASSERT_TRUE(e->live());
    EXPECT_FALSE(e->live()->micOpen);
    clock.advance(1);
    e->poll();
    EXPECT_FALSE(e->live());
    EXPECT_EQ(e->history().size(), 1);
}

// Pausing takes effect at once and records the call. Unpausing starts nothing itself; the next
// poll does, with an empty tally.
TEST_F(TalkEngineTest, PauseEndsTheCallAndUnpausingWaitsForThePoll)
{
    auto e = engine();
    talk(*e, 61);
    e->setPaused(true);
    EXPECT_FALSE(e->live());
    EXPECT_EQ(e->history().size(), 1);
    EXPECT_EQ(settings.value(u"Paused"_s), QJsonValue(true));
    e->poll();
    EXPECT_FALSE(e->live());
    e->setPaused(false);
    EXPECT_FALSE(e->live());
    e->poll();
    ASSERT_TRUE(e->live());
    EXPECT_EQ(e->live()->tally, TalkMeter::Tally{});
}

// A tick does not look at the permission, so the call outlives the change until the poll, which
// also destroys the microphone source.
TEST_F(TalkEngineTest, RevokedAccessEndsTheCallAtTheNextPoll)
{
    auto e = engine();
    talk(*e, 3);
    access = TalkEngine::MicAccess::Denied;
    e->tick();
    EXPECT_TRUE(e->live());
    e->poll();
    EXPECT_FALSE(e->live());
    EXPECT_EQ(e->micAccess(), TalkEngine::MicAccess::Denied);
    EXPECT_FALSE(micLog->alive);
}

// Here start() does not even poll. The tick after endCall() has no call to meter and must not
// start one.
TEST_F(TalkEngineTest, WithoutTimersNothingIsScheduled)
{
    auto e = engine(false);
    e->start();
    EXPECT_FALSE(e->live());
    e->poll();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    e->endCall();
    e->tick();
    EXPECT_FALSE(e->live());
}

TEST_F(TalkEngineTest, TimersPollEverySecondAndTickTenTimes)
{
    auto e = engine(true);
    e->start();
    ASSERT_TRUE(e->live());
    // A second start() must not add a second set of timers, which would meter 2.0 seconds below.
    // The 1.05 seconds end between the tenth and the eleventh tick, so rounding cannot change the
    // count.
    e->start();
    scheduler.advance(1.05);
    EXPECT_NEAR(e->live()->tally.elapsed, 1.0, 1e-6);
    processes.clear();
    scheduler.advance(1.0);
    EXPECT_FALSE(e->live());
    e->stop();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    processes = {audioClient(7, u"us.zoom.Zoom"_s, true)};
    e->start();
    EXPECT_TRUE(e->live());
    e->stop();
}

// Values are stored before the engine is built. The text "yes" in place of a bool still reads as
// true; the keys that are missing give true for browsers and false for the pause.
TEST_F(TalkEngineTest, SettingsReadTheirStoredValuesAndWriteBack)
{
    settings.setValue(u"NudgeAt"_s, 65);
    settings.setValue(u"ShowShareInMenuBar"_s, u"yes"_s);
    auto e = engine();
    EXPECT_EQ(e->nudgeAt(), 65);
    EXPECT_TRUE(e->showsShareInMenuBar());
    EXPECT_TRUE(e->includesBrowsers());
    EXPECT_FALSE(e->isPaused());
    e->setIncludesBrowsers(false);
    e->setNudgeAt(0);
    EXPECT_EQ(settings.value(u"IncludeBrowsers"_s), QJsonValue(false));
    EXPECT_EQ(settings.value(u"NudgeAt"_s), QJsonValue(0));
}

// Both engines exist before either call is saved, so the second knows of the first's call only by
// merging with the file as it saves. Clearing from one engine empties the shared file, the other's
// call included.
TEST_F(TalkEngineTest, TwoEnginesOnOneFolderKeepBothTheirCalls)
{
    auto suite = engine();
    FakeSettingsStore otherSettings;
    TalkEngine standAlone(dir.filePath(u"Parlio"_s), otherSettings, dependencies());
    talk(*suite, 61);
    suite->endCall();
    talk(standAlone, 61);
    standAlone.endCall();
    EXPECT_EQ(standAlone.history().size(), 2);
    EXPECT_EQ(CallHistoryFile(suite->storePath()).load().size(), 2);

    suite->clearHistory();
    EXPECT_FALSE(suite->lastCall());
    EXPECT_TRUE(CallHistoryFile(suite->storePath()).load().isEmpty());
}
