#include "JsonSettingsStore.h"
#include "MuteController.h"
#include "PulseAudioSystem.h"
#include "SystemClock.h"
#include "TestMicrophone.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A program that muted the microphone dies without giving it back; the next start does.
TEST(MuteCrash, NextRecoveryGivesBackWhatAKilledProgramMuted)
{
    if (!TestMicrophone::available())
        GTEST_SKIP() << "no sound server (run inside scripts/with-test-session)";
    TestMicrophone microphone(u"qc%1"_s.arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(microphone.loaded());
    const QString mic = microphone.mic;
    const auto waitFor = [](auto condition) { return TestMicrophone::waitFor(condition); };

    QTemporaryDir dir;
    const QString settings = dir.filePath(u"org.quillo.sordiva.json"_s);
    QProcess child;
    child.start(QStringLiteral(SORDIVA_MUTE_CHILD), {settings, mic});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(waitFor([&] { return child.canReadLine() || child.state() != QProcess::Running; }));
    ASSERT_EQ(child.readLine().trimmed(), "muted") << child.readAllStandardError().toStdString();
    ASSERT_TRUE(waitFor([&] { return microphone.muteShown() == u"Mute: yes"_s; }));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(30000);
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s);

    JsonSettingsStore store(settings);
    PulseAudioSystem audio({});
    SystemClock clock;
    AudioSystemMuter muter(audio);
    MuteController controller(muter, store, clock);
    ASSERT_TRUE(controller.loadMarker());
    EXPECT_EQ(controller.loadMarker()->uid, mic);
    ASSERT_TRUE(waitFor([&] { return audio.snapshot().source(mic) != nullptr; }));
    EXPECT_TRUE(controller.recoverFromCrash());
    EXPECT_TRUE(waitFor([&] { return microphone.muteShown() == u"Mute: no"_s; }));
    EXPECT_TRUE(waitFor([&] { return !controller.loadMarker() && !store.contains(u"MuteMarkers"_s); }));
}

}
