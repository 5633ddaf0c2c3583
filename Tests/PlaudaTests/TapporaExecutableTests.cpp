#include "PlayedClaps.h"
#include "QtPrinters.h"
#include "RecordingPlayer.h"
#include "TestMicrophone.h"
#include "TrayAppRun.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The stand-alone Tappora on the X server and sound server of `make test`, over temporary XDG
// folders: it listens from launch, a double clap presses Play/Pause and shows the capsule over
// another program's window without taking anything from it, and whichever way it is ended it
// gives back a microphone it holds muted.
namespace {

class TapporaExecutableTest : public ::testing::Test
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
// and, ended by SIGTERM or SIGINT, leaves the microphone muted with its record: the user may have
// unmuted and muted it again by hand meanwhile, which nothing tells from the old mute.
class TapporaEndingTest : public TapporaExecutableTest, public ::testing::WithParamInterface<int> {};

TEST_P(TapporaEndingTest, EndingItLeavesAMuteKeptFromAnEarlierRun)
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
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s);
    TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, microphone.mic, u"0"_s});
    // The record stays for the user to give back.
    QFile saved(home.filePath(u"config/quillo/org.quillo.plauda.app.json"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("SavedMicState"));
}

INSTANTIATE_TEST_SUITE_P(Signals, TapporaEndingTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto &info) { return info.param == SIGTERM ? std::string("sigterm") : std::string("sigint"); });

// The screen position and size of the visible window of exactly this name.
std::optional<QRect> windowFrame(const QString &name)
{
    const QString found = QString::fromLocal8Bit(X11Session::run(
        u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u'^' + name + u'$', u"getwindowgeometry"_s}));
    const auto m = QRegularExpression(u"Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"_s,
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(found);
    if (!m.hasMatch())
        return std::nullopt;
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

TEST_F(TapporaExecutableTest, ADoubleClapPressesPlayPauseAndShowsTheCapsuleWithoutTakingTheFocus)
{
    if (!TrayAppRun::canRun({u"xdotool"_s}))
        GTEST_SKIP() << "needs xdotool";
    const auto restore = microphone.madeDefault();
    RecordingPlayer player(u"tappora_test"_s, u"Playing"_s, true, true);
    QTemporaryDir dir;
    QString error;
    const QString claps = writeDoubleClap(dir.path(), error);
    ASSERT_FALSE(claps.isEmpty()) << qPrintable(error);

    // Another program's window holds the keyboard and covers the screen.
    QProcess target;
    target.start(QStringLiteral(CLICK_TARGET), {});
    ASSERT_TRUE(target.waitForStarted(10000));
    const auto endTarget = qScopeGuard([&] {
        target.kill();
        target.waitForFinished();
    });
    const QString targetName = u"Tappora click target"_s;
    ASSERT_TRUE(X11Session::waitFor([&] { return X11Session::focusedWindowName() == targetName; }, 30000));

    ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.plauda.app.json"_s));
    ASSERT_TRUE(TrayAppRun::start(tappora, QStringLiteral(TAPPORA_EXECUTABLE), TrayAppRun::environment(home)));
    // It listens from launch, the panel never opened: its recording of the microphone is there.
    ASSERT_TRUE(X11Session::waitFor(
        [&] { return TestMicrophone::run(u"pactl"_s, {u"list"_s, u"source-outputs"_s}).contains(u"tappora"_s); }, 30000));

    // The capsule is up for about a second and a half. A click proves it passes through only when
    // the capsule is still there after it; on a machine too busy for that, clap again.
    const QString capsuleName = u"Tappora heads-up display"_s;
    int played = 0;
    bool clickedThrough = false;
    while (!clickedThrough && played < 5) {
        QProcess clapping;
        ASSERT_TRUE(playInto(clapping, microphone, claps));
        ++played;
        std::optional<QRect> capsule;
        ASSERT_TRUE(X11Session::waitFor([&] { return (capsule = windowFrame(capsuleName)).has_value(); }, 30000));
        EXPECT_EQ(X11Session::focusedWindowName(), targetName);
        target.readAllStandardOutput();
        X11Session::run(u"xdotool"_s, {u"mousemove"_s, QString::number(capsule->center().x()),
                                       QString::number(capsule->center().y()), u"click"_s, u"1"_s});
        clickedThrough = X11Session::windowShown(capsuleName);
        if (clickedThrough) {
            EXPECT_TRUE(X11Session::waitFor([&] { return target.readAllStandardOutput().contains("click"); }, 10000));
        }
        ASSERT_TRUE(clapping.waitForFinished(30000));
        ASSERT_TRUE(X11Session::waitFor([&] { return !X11Session::windowShown(capsuleName); }, 30000));
    }
    EXPECT_TRUE(clickedThrough) << "the capsule was gone before each click";
    // Each double clap asked the player once.
    EXPECT_TRUE(X11Session::waitFor([&] { return player.calls.size() >= played; }, 10000));
    EXPECT_EQ(player.calls, QStringList(played, u"PlayPause"_s));
}

} // namespace
