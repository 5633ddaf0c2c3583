#include "QtPrinters.h"
#include "TestMicrophone.h"
#include "TrayAppRun.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The stand-alone Tappora on the X server and sound server of `make test`, over temporary XDG
// folders: it docks, and whichever way it is ended it gives back a microphone it holds muted.
namespace {

class TapporaExecutableTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (!TrayAppRun::canRun({u"trayer"_s}) || !TestMicrophone::available())
            GTEST_SKIP() << "needs the X server and sound server of make test, and trayer";
        ASSERT_TRUE(microphone.loaded());
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
    }
    void TearDown() override { TrayAppRun::killAll({&tappora, &tray}); }
    std::optional<QRect> icon() const { return X11Session::trayIcon(u"tappora"_s, u"Tappora"_s); }

    TestMicrophone microphone{u"tappora_exe"_s};
    QTemporaryDir home{QStringLiteral(QUILLO_BINARY_DIR "/tappora-app-XXXXXX")};
    QProcess tray;
    QProcess tappora;
};

// A mute kept from a run that ended without giving it back: the app takes the record at launch
// and gives the microphone back when it is ended, by SIGTERM or SIGINT.
TEST_P(TapporaExecutableTest, EndingItGivesBackAMicrophoneItHoldsMuted)
{
    TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, microphone.mic, u"1"_s});
    ASSERT_EQ(microphone.muteShown(), u"Mute: yes"_s);
    ASSERT_TRUE(TrayAppRun::writeSettings(
        home, u"org.quillo.plauda.app.json"_s,
        {{u"SavedMicState"_s, QJsonObject{{u"deviceUID"_s, microphone.mic}, {u"mute"_s, false}}}}));

    ASSERT_TRUE(TrayAppRun::start(tappora, QStringLiteral(TAPPORA_EXECUTABLE), TrayAppRun::environment(home)));
    ASSERT_TRUE(X11Session::waitFor([&] { return icon().has_value(); }, 30000));
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s);

    ASSERT_TRUE(TrayAppRun::end(tappora, GetParam()));
    EXPECT_EQ(tappora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tappora.exitCode(), 0);
    EXPECT_EQ(microphone.muteShown(), u"Mute: no"_s);
    // The record is gone with the mute.
    QFile saved(home.filePath(u"config/quillo/org.quillo.plauda.app.json"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("SavedMicState"));
}

INSTANTIATE_TEST_SUITE_P(Signals, TapporaExecutableTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto &info) { return info.param == SIGTERM ? std::string("sigterm") : std::string("sigint"); });

} // namespace
