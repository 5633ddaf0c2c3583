#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "JsonSettingsStore.h"
#include "PlaudaMicMuter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// A Tappora killed while the microphone is muted leaves its record on disk, and the next start
// gives the microphone back from it.
TEST(MuteCrashTest, AMuteSurvivesAKillAndTheNextStartGivesItBack)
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

    // The server kept the mute the killed program made.
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioSnapshot snapshot;
    snapshot.connected = true;
    snapshot.sources = {FakeAudioSystem::microphone(QStringLiteral("alsa_input.usb-mic"))};
    snapshot.sources[0].mute = true;
    snapshot.defaultSource = snapshot.sources[0].name;
    audio.setSnapshot(snapshot);

    JsonSettingsStore store(file);
    AudioDeviceControl control(audio);
    PlaudaMicMuter muter(control, store);
    ASSERT_TRUE(muter.saved());
    EXPECT_EQ(muter.saved()->deviceUID, QStringLiteral("alsa_input.usb-mic"));

    std::optional<bool> restored;
    muter.restore([&](bool ok) { restored = ok; });
    audio.answerWrites();
    QCoreApplication::processEvents();
    EXPECT_EQ(restored, std::optional<bool>(true));
    EXPECT_FALSE(audio.snapshot().sources[0].mute);
    EXPECT_FALSE(JsonSettingsStore(file).contains(QStringLiteral("SavedMicState")));
}
