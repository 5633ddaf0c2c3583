#include "FakeSettingsStore.h"
#include "ParlioTool.h"
#include "PulseAudioSystem.h"
#include "SystemClock.h"
#include "TestMicrophone.h"
#include "TimerScheduler.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The real scheduler, counting the engine's polls (its only one-second timer).
class CountingScheduler final : public Scheduler
{
public:
    ScheduledCall after(double seconds, std::function<void()> work) override
    {
        if (seconds == TalkEngine::pollSeconds)
            work = [this, work = std::move(work)] {
                ++polls;
                work();
            };
        return m_timers.after(seconds, std::move(work));
    }
    int polls = 0;

private:
    TimerScheduler m_timers;
};

// A turn of speech: said by espeak-ng, its leading and trailing silence cut by sox, and timed.
struct Turn
{
    QString file;
    double seconds = 0;
};

Turn speech(const QDir &folder, const QString &name, const QString &words)
{
    const QString raw = folder.filePath(name + u"-raw.wav"_s);
    Turn turn{folder.filePath(name + u".wav"_s)};
    EXPECT_EQ(QProcess::execute(u"espeak-ng"_s, {u"-w"_s, raw, words}), 0);
    EXPECT_EQ(QProcess::execute(u"sox"_s, {raw, turn.file, u"silence"_s, u"1"_s, u"0.01"_s, u"0.1%"_s, u"reverse"_s,
                                           u"silence"_s, u"1"_s, u"0.01"_s, u"0.1%"_s, u"reverse"_s}),
              0);
    turn.seconds = TestMicrophone::run(u"soxi"_s, {u"-D"_s, turn.file}).toDouble();
    EXPECT_GT(turn.seconds, 3.5) << name.toStdString();
    return turn;
}

// The user's turns come from the test's microphone, which the call app (parecord calling itself
// Zoom) records; the others' turns play into the default output, as a call app's far side would.
TEST(RealCall, TalkTimesFollowTheSpokenTurns)
{
    if (!TestMicrophone::available())
        GTEST_SKIP() << "no sound server (run inside scripts/with-test-session)";
    TestMicrophone microphone(u"pc%1"_s.arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(microphone.loaded());
    const QString previousDefault = TestMicrophone::run(u"pactl"_s, {u"get-default-source"_s});
    TestMicrophone::run(u"pactl"_s, {u"set-default-source"_s, microphone.mic});
    const auto restore = qScopeGuard([&] { TestMicrophone::run(u"pactl"_s, {u"set-default-source"_s, previousDefault}); });

    QTemporaryDir folder;
    const QDir dir(folder.path());
    // One long turn each: every turn counts a few tenths of a second of hangover after it, which
    // a long turn keeps well inside the margin.
    const Turn yours = speech(dir, u"you"_s, u"I think we should ship the release on Monday morning once the last tests have passed"_s);
    const Turn theirs = speech(dir, u"they"_s, u"That sounds good to me but the tests must pass first and then we can tell everyone"_s);

    PulseAudioSystem audio({});
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return audio.snapshot().defaultSource == microphone.mic; }));
    ASSERT_NE(audio.snapshot().defaultSink, microphone.feed);
    SystemClock clock;
    CountingScheduler scheduler;
    FakeSettingsStore settings;
    TalkEngine engine(folder.filePath(u"Parlio"_s), settings, ParlioTool::dependencies(audio, clock, scheduler));

    QProcess zoom;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PULSE_PROP"_s, u"application.id=us.zoom.Zoom"_s);
    zoom.setProcessEnvironment(environment);
    zoom.setStandardOutputFile(QProcess::nullDevice());
    zoom.start(u"parecord"_s, {u"--device=%1"_s.arg(microphone.mic), u"--raw"_s});
    ASSERT_TRUE(zoom.waitForStarted(30000));
    const auto endZoom = qScopeGuard([&] {
        zoom.kill();
        zoom.waitForFinished(30000);
    });
    engine.start();
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return engine.live().has_value(); }));
    EXPECT_EQ(engine.live()->app.name, u"Zoom"_s);
    EXPECT_EQ(engine.lastError(), std::nullopt);

    // The turns one after the other, the second started when the first has ended.
    for (const auto &[turn, device] : {std::pair{yours, u"--device=%1"_s.arg(microphone.feed)},
                                       std::pair{theirs, u"--device=@DEFAULT_SINK@"_s}}) {
        QProcess player;
        player.start(u"paplay"_s, {device, turn.file});
        ASSERT_TRUE(TestMicrophone::waitFor([&] { return player.state() == QProcess::NotRunning; }));
        EXPECT_EQ(player.exitCode(), 0);
    }
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return engine.live() && engine.live()->tally.elapsed >= 12; }));
    const TalkMeter::Tally tally = engine.live()->tally;
    EXPECT_NEAR(tally.you, yours.seconds, 0.15 * yours.seconds) << "others " << tally.others;
    EXPECT_NEAR(tally.others, theirs.seconds, 0.15 * theirs.seconds) << "you " << tally.you;
    EXPECT_LT(tally.overlap, 0.5);

    // The call ends at the first poll after the call app is gone.
    int pollsAtEnd = -1;
    QObject::connect(&engine, &TalkEngine::changed, [&] {
        if (!engine.live() && pollsAtEnd < 0)
            pollsAtEnd = scheduler.polls;
    });
    zoom.kill();
    zoom.waitForFinished(30000);
    const auto zoomListed = [&] {
        return std::ranges::any_of(audio.snapshot().processes,
                                   [](const AudioProcess &process) { return process.bundleID == u"us.zoom.Zoom"_s; });
    };
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return !zoomListed(); }));
    const int pollsWhenGone = scheduler.polls;
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return pollsAtEnd >= 0; }));
    EXPECT_LE(pollsAtEnd, pollsWhenGone + 1);
    engine.stop();
}

}
