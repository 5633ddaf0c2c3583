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

// A program that muted the microphone dies without giving it back. What the user then does by
// hand before the next start decides: a microphone unmuted by hand is theirs, and its marker goes
// without a write; one that still shows the mute (untouched, or unmuted and muted again by hand,
// which nothing tells apart) is never unmuted for the user, and its marker goes once the user
// unmutes it.
struct KilledMuteCase
{
    const char *name;
    std::vector<const char *> byHand; // pactl's mute values, in turn
};

class MuteCrash : public ::testing::TestWithParam<KilledMuteCase> {};

TEST_P(MuteCrash, TheNextStartNeverUndoesTheUsersMute)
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
    for (const char *mute : GetParam().byHand)
        TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, mic, QString::fromLatin1(mute)});
    const bool muted = GetParam().byHand.empty() || GetParam().byHand.back() == std::string_view("1");

    JsonSettingsStore store(settings);
    PulseAudioSystem audio({});
    SystemClock clock;
    AudioSystemMuter muter(audio);
    MuteController controller(muter, store, clock);
    ASSERT_TRUE(controller.loadMarker());
    EXPECT_EQ(controller.loadMarker()->uid, mic);
    ASSERT_TRUE(waitFor([&] { return audio.snapshot().source(mic) && audio.snapshot().source(mic)->mute == muted; }));
    EXPECT_FALSE(controller.recoverFromCrash());
    QCoreApplication::processEvents();
    EXPECT_EQ(microphone.muteShown(), muted ? u"Mute: yes"_s : u"Mute: no"_s);
    EXPECT_EQ(controller.loadMarker().has_value(), muted);

    // The user unmutes by hand while this run watches: the marker goes, and nothing is written.
    TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, mic, u"0"_s});
    EXPECT_TRUE(waitFor([&] { return !controller.loadMarker() && !store.contains(u"MuteMarkers"_s); }));
    TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, mic, u"1"_s});
    ASSERT_TRUE(waitFor([&] { return audio.snapshot().source(mic)->mute; }));
    controller.release();
    QCoreApplication::processEvents();
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s);
}

INSTANTIATE_TEST_SUITE_P(Cases, MuteCrash,
                         ::testing::Values(KilledMuteCase{"no_change", {}}, KilledMuteCase{"hand_unmute", {"0"}},
                                           KilledMuteCase{"hand_unmute_then_mute", {"0", "1"}}),
                         [](const auto &info) { return std::string(info.param.name); });

}
