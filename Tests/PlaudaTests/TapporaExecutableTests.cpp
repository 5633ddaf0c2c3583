#include "QtPrinters.h"
#include "TestMicrophone.h"
#include "X11Session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(u"trayer"_s).isEmpty()
            || !TestMicrophone::available())
            GTEST_SKIP() << "needs the X server and sound server of make test, and trayer";
        ASSERT_TRUE(microphone.loaded());
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
    }
    void TearDown() override
    {
        for (QProcess *process : {&tappora, &tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    // The app's own settings: the first-launch hint seen before (it would take the keyboard), and
    // what else the test puts there.
    void writeSettings(const QByteArray &more)
    {
        QDir().mkpath(home.filePath(u"config/quillo"_s));
        QFile saved(home.filePath(u"config/quillo/org.quillo.plauda.app.json"_s));
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        saved.write(R"({"didShowWelcome": true)" + more + "}");
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        env.insert(u"QUILLO_REDUCE_MOTION"_s, u"1"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        return env;
    }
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
    writeSettings(R"(, "SavedMicState": {"deviceUID": ")" + microphone.mic.toUtf8() + R"(", "mute": false})");

    tappora.setProcessEnvironment(environment());
    tappora.start(QStringLiteral(TAPPORA_EXECUTABLE), {});
    ASSERT_TRUE(tappora.waitForStarted(10000));
    ASSERT_TRUE(X11Session::waitFor([&] { return icon().has_value(); }, 30000));
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s);

    ::kill(static_cast<pid_t>(tappora.processId()), GetParam());
    ASSERT_TRUE(tappora.waitForFinished(15000));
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
