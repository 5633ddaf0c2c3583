#include "PlaudaParts.h"
#include "PlaudaTool.h"
#include "SoundServerPlatform.h"
#include "TestMicrophone.h"

#include "JsonSettingsStore.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Tappora's tool and engine on the test session's sound server and bus, a test microphone the
// default input: what the microphone, the screen saver and the output really do to them.
namespace {

class SoundServerToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestMicrophone::available() || !QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no sound server or bus (run inside scripts/with-test-session)";
        ASSERT_TRUE(microphone.loaded());
        restoreDefault.emplace(microphone.madeDefault());
        platform = soundServerPlatform();
        ASSERT_TRUE(TestMicrophone::waitFor([&] { return audio().snapshot().defaultSource == microphone.mic; }));
    }

    AudioSystem &audio() const { return platform->audioSystem(); }
    // One poll interval of the engine.
    void nextPoll() const { static_cast<FakeScheduler &>(platform->scheduler()).advance(1.0); }
    // Whether a program records a microphone, as the server tells it: we, or another one.
    bool records(bool us) const
    {
        for (const AudioProcess &process : audio().snapshot().processes)
            if (process.isRunningInput && (process.pid == QCoreApplication::applicationPid()) == us)
                return true;
        return false;
    }

    TestMicrophone microphone{u"plauda_tool"_s};
    std::optional<decltype(std::declval<const TestMicrophone &>().madeDefault())> restoreDefault;
    std::unique_ptr<Platform> platform;
};

void sendScreenSaverActive(bool active)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(u"/org/freedesktop/ScreenSaver"_s, u"org.freedesktop.ScreenSaver"_s, u"ActiveChanged"_s);
    signal << active;
    ASSERT_TRUE(QDBusConnection::sessionBus().send(signal));
}

// The microphone is let go while another program records and while the screen saver runs. The
// poll that follows the server's news pauses: a second at most, as users expect of a call.
TEST_F(SoundServerToolTest, LetsTheMicrophoneGoWhileAnotherProgramRecordsOrTheScreenSaverRuns)
{
    PlaudaTool tool(*platform);
    tool.activate();
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return records(true); }));
    EXPECT_EQ(tool.status(), u"Listening for claps"_s);

    QProcess recorder;
    recorder.start(u"parecord"_s, {u"--device="_s + microphone.mic, u"--raw"_s, u"/dev/null"_s});
    ASSERT_TRUE(recorder.waitForStarted(30000));
    const auto endRecorder = qScopeGuard([&] {
        recorder.kill();
        recorder.waitForFinished();
    });
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return records(false); }));
    nextPoll();
    EXPECT_EQ(tool.engine()->statusTitle(), u"Paused during a call"_s);
    EXPECT_EQ(tool.status(), u"Paused while parecord has the mic"_s);
    EXPECT_TRUE(TestMicrophone::waitFor([&] { return !records(true); }));

    recorder.kill();
    ASSERT_TRUE(recorder.waitForFinished(30000));
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return !records(false); }));
    nextPoll();
    EXPECT_EQ(tool.status(), u"Listening for claps"_s);
    EXPECT_TRUE(TestMicrophone::waitFor([&] { return records(true); }));

    // The screen saver's news comes over the bus and polls at once.
    sendScreenSaverActive(true);
    EXPECT_TRUE(TestMicrophone::waitFor([&] { return tool.status() == u"Paused while the screen is locked"_s; }));
    EXPECT_TRUE(TestMicrophone::waitFor([&] { return !records(true); }));
    sendScreenSaverActive(false);
    EXPECT_TRUE(TestMicrophone::waitFor([&] { return tool.status() == u"Listening for claps"_s; }));
    EXPECT_TRUE(TestMicrophone::waitFor([&] { return records(true); }));
    tool.deactivate();
}

// The output mute is the user's own: a gesture flips the default output's mute switch each time.
TEST_F(SoundServerToolTest, TheMuteSoundGestureFlipsTheDefaultOutput)
{
    const auto sinkMuted = [] { return TestMicrophone::run(u"pactl"_s, {u"get-sink-mute"_s, u"@DEFAULT_SINK@"_s}); };
    ASSERT_EQ(sinkMuted(), u"Mute: no"_s);
    const auto unmute = qScopeGuard([] { TestMicrophone::run(u"pactl"_s, {u"set-sink-mute"_s, u"@DEFAULT_SINK@"_s, u"0"_s}); });
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return audio().snapshot().defaultSinkMute.has_value(); }));
    PlaudaTool tool(*platform);
    CueEngine &engine = *tool.engine();
    engine.setDoubleAction(CueAction::MuteSound);

    for (const auto &[result, shown] : {std::pair{u"Sound muted"_s, u"Mute: yes"_s}, std::pair{u"Sound on"_s, u"Mute: no"_s}}) {
        engine.perform(Gesture::Double, CueSound::Clap);
        EXPECT_TRUE(TestMicrophone::waitFor([&] { return engine.lastGesture() && engine.lastGesture()->result == result; }))
            << qPrintable(result);
        EXPECT_EQ(sinkMuted(), shown);
        // The next gesture reads the switch as the server now has it.
        ASSERT_TRUE(TestMicrophone::waitFor([&] { return audio().snapshot().defaultSinkMute == (shown == u"Mute: yes"_s); }));
    }
}

// A program killed while its mute-the-mic gesture holds the microphone muted leaves it muted with
// its record. What the user then does by hand before the next engine starts decides:
// - nothing: the new engine shows the mute as its own and leaves it to the user ("Unmute"), never
//   giving it back on its own when it stops, since
// - an unmute and a mute by hand leave the device exactly as the killed program did: the user's
//   mute is never undone;
// - an unmute by hand: the record goes at once, with no write, and the next double clap mutes.
struct KilledMuteCase
{
    const char *name;
    std::vector<const char *> byHand; // pactl's mute values, in turn
    bool held;
};

class KilledMute : public SoundServerToolTest, public ::testing::WithParamInterface<KilledMuteCase> {};

TEST_P(KilledMute, IsTheUsersAfterTheKill)
{
    const KilledMuteCase &row = GetParam();
    QTemporaryDir home;
    const QString file = home.filePath(u"org.quillo.plauda.json"_s);
    QProcess child;
    child.start(QStringLiteral(PLAUDA_GESTURE_MUTE_CHILD), {file});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }));
    ASSERT_EQ(child.readLine().trimmed(), "Microphone muted") << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s);
    for (const char *mute : row.byHand)
        TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, microphone.mic, QString::fromLatin1(mute)});
    const QString shown = row.byHand.empty() || row.byHand.back() == std::string_view("1") ? u"Mute: yes"_s : u"Mute: no"_s;
    ASSERT_EQ(microphone.muteShown(), shown);
    // The next start: a new connection to the server, which knows the microphone as it is now.
    platform = soundServerPlatform();
    const bool muted = shown == u"Mute: yes"_s;
    ASSERT_TRUE(TestMicrophone::waitFor([&] {
        const AudioSource *source = audio().snapshot().source(microphone.mic);
        return source && source->mute == muted && audio().snapshot().defaultSource == microphone.mic;
    }));

    JsonSettingsStore store(file);
    ASSERT_TRUE(store.contains(u"SavedMicState"_s));
    PlaudaParts parts(*platform, store);
    CueEngine &engine = parts.engine;
    EXPECT_EQ(engine.micMutedByPlauda(), row.held);
    EXPECT_EQ(JsonSettingsStore(file).contains(u"SavedMicState"_s), row.held);
    engine.start();
    engine.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(microphone.muteShown(), shown) << "nothing written at start or stop";
    EXPECT_EQ(engine.micMutedByPlauda(), row.held);

    if (row.held) {
        engine.unmute(); // the user asks
        EXPECT_TRUE(TestMicrophone::waitFor([&] { return microphone.muteShown() == u"Mute: no"_s; }));
    } else {
        engine.perform(Gesture::Double, CueSound::Clap); // the user's double clap, meant to mute
        EXPECT_TRUE(TestMicrophone::waitFor([&] { return microphone.muteShown() == u"Mute: yes"_s; }));
        EXPECT_TRUE(TestMicrophone::waitFor([&] { return engine.lastGesture() && engine.lastGesture()->result == u"Microphone muted"_s; }));
        engine.unmute();
        EXPECT_TRUE(TestMicrophone::waitFor([&] { return microphone.muteShown() == u"Mute: no"_s; }));
    }
    EXPECT_FALSE(engine.micMutedByPlauda());
    EXPECT_FALSE(JsonSettingsStore(file).contains(u"SavedMicState"_s));
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledMute,
                         ::testing::Values(KilledMuteCase{"no_change", {}, true},
                                           KilledMuteCase{"hand_unmute", {"0"}, false},
                                           KilledMuteCase{"hand_unmute_then_mute", {"0", "1"}, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// While an engine holds its mute, the user unmutes and mutes again by hand: the device is the
// user's from the first change, and nothing of ours is written to it again.
TEST_F(SoundServerToolTest, AHandChangeWhileRunningHandsTheMicrophoneToTheUser)
{
    QTemporaryDir home;
    JsonSettingsStore store(home.filePath(u"org.quillo.plauda.json"_s));
    PlaudaParts parts(*platform, store);
    CueEngine &engine = parts.engine;
    engine.setDoubleAction(CueAction::MuteMic);
    engine.start();
    engine.perform(Gesture::Double, CueSound::Clap);
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return microphone.muteShown() == u"Mute: yes"_s && engine.micMutedByPlauda(); }));
    TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, microphone.mic, u"0"_s});
    EXPECT_TRUE(TestMicrophone::waitFor([&] { return !engine.micMutedByPlauda(); }));
    TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, microphone.mic, u"1"_s});
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return audio().snapshot().source(microphone.mic)->mute; }));
    engine.stop();
    parts.engine.releaseMic();
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine.micMutedByPlauda());
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s);
    TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, microphone.mic, u"0"_s});
}

} // namespace
