#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "JsonSettingsStore.h"
#include "PlaudaMicMuter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// A Tappora killed while the microphone is muted leaves its record on disk. What the user then
// does by hand before the next start decides: unmuted, the record goes at once without a write;
// still muted (untouched, or unmuted and muted again, which nothing tells apart), the next start
// holds the record and gives the microphone back when the user asks, never on its own at quit.
struct KilledMuteCase
{
    const char *name;
    std::vector<bool> byHand; // the mute switch as the user sets it, in turn
};

class MuteCrashTest : public ::testing::TestWithParam<KilledMuteCase> {};

TEST_P(MuteCrashTest, TheNextStartLeavesTheMicrophoneToTheUser)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("org.quillo.plauda.json"));

    QProcess child;
    child.start(QStringLiteral(PLAUDA_MUTE_CHILD), {file});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForReadyRead(60000));
    ASSERT_EQ(child.readLine().trimmed(), "muted");
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));

    // The server kept the mute the killed program made, then the user's changes.
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioSnapshot snapshot;
    snapshot.connected = true;
    snapshot.sources = {FakeAudioSystem::microphone(QStringLiteral("alsa_input.usb-mic"))};
    snapshot.sources[0].mute = true;
    snapshot.defaultSource = snapshot.sources[0].name;
    audio.setSnapshot(snapshot);
    for (const bool mute : GetParam().byHand)
        audio.update([mute](AudioSnapshot &s) { s.sources[0].mute = mute; });
    const bool muted = audio.snapshot().sources[0].mute;

    JsonSettingsStore store(file);
    AudioDeviceControl control(audio);
    PlaudaMicMuter muter(control, store);
    EXPECT_EQ(muter.saved().has_value(), muted);
    EXPECT_EQ(JsonSettingsStore(file).contains(QStringLiteral("SavedMicState")), muted);

    // Quitting writes nothing.
    muter.release();
    audio.answerWrites();
    QCoreApplication::processEvents();
    EXPECT_TRUE(audio.writes.empty());
    EXPECT_EQ(audio.snapshot().sources[0].mute, muted);

    // The user's next mute command: gives back the held mute, or mutes the microphone they unmuted.
    std::optional<bool> toggled;
    muter.toggle([&](std::optional<bool> now) { toggled = now.value_or(false); });
    audio.answerWrites();
    QCoreApplication::processEvents();
    EXPECT_EQ(toggled, std::optional<bool>(!muted));
    EXPECT_EQ(audio.snapshot().sources[0].mute, !muted);
    EXPECT_EQ(JsonSettingsStore(file).contains(QStringLiteral("SavedMicState")), !muted);
}

INSTANTIATE_TEST_SUITE_P(Cases, MuteCrashTest,
                         ::testing::Values(KilledMuteCase{"no_change", {}}, KilledMuteCase{"hand_unmute", {false}},
                                           KilledMuteCase{"hand_unmute_then_mute", {false, true}}),
                         [](const auto &info) { return std::string(info.param.name); });
