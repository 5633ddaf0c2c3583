#include "QtPrinters.h"
#include "SoundSet.h"
#include "TestMicrophone.h"
#include "WavFile.h"
#include "TrayAppRun.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The stand-alone Sordiva as a user runs it, on the X server and the sound server of the test
// session, over temporary XDG folders: it docks in the tray and keeps to one copy; with a call
// app recording the test's microphone a knock played into it mutes it, and SIGTERM during the hold
// gives the microphone back; killed during the hold, the next start leaves the microphone muted to
// the user; in always mode it guards the default input, and a new default taken mid-hold gives
// back only the first.
namespace {

bool waitFor(const std::function<bool()> &condition, int ms = 60000)
{
    return X11Session::waitFor(condition, ms);
}

class SordivaExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TrayAppRun::canRun({}))
            GTEST_SKIP() << "needs the X server of make test (run inside scripts/with-test-session)";
    }
    void TearDown() override { TrayAppRun::killAll({&sordiva, &second, &tray, &recorder, &player}); }
    // The settings the app starts with, in its store (shared with the suite's Sordiva).
    void settle(const QJsonObject &settings)
    {
        ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.sordiva.json"_s, settings));
    }
    void launch(QProcess &process)
    {
        ASSERT_TRUE(TrayAppRun::start(process, QStringLiteral(SORDIVA_EXECUTABLE), TrayAppRun::environment(home)));
    }
    void quit()
    {
        ASSERT_TRUE(TrayAppRun::end(sordiva, SIGTERM, 30000));
        EXPECT_EQ(sordiva.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sordiva.exitCode(), 0) << sordiva.readAllStandardError().toStdString();
    }
    // A knock at the door as a WAV file: these tests are about muting and giving back, so the
    // sound is one the classifier surely hears as Sordiva's.
    QString knockFile()
    {
        SoundSet sounds(SoundSet::Use::Evaluation, home.filePath(u"sounds"_s));
        QDir().mkpath(home.filePath(u"sounds"_s));
        std::vector<float> knock = sounds.knockAtTheDoor();
        EXPECT_FALSE(knock.empty()) << sounds.error().toStdString();
        if (knock.empty())
            return {};
        knock.resize(knock.size() + size_t(0.3 * SoundSet::sampleRate), 0.0f);
        const QString path = home.filePath(u"knock.wav"_s);
        const WavFile wav{SoundSet::sampleRate, 1, std::move(knock)};
        EXPECT_TRUE(wav.write(path));
        return path;
    }
    // Plays the knock into `microphone` until it shows muted (the app may not be listening yet).
    bool knockUntilMuted(const TestMicrophone &microphone, const QString &wav)
    {
        return waitFor([&] {
            if (player.state() == QProcess::NotRunning)
                player.start(u"paplay"_s, {u"--device=%1"_s.arg(microphone.feed), wav});
            return microphone.muteShown() == u"Mute: yes"_s;
        });
    }

    QTemporaryDir home{QStringLiteral(QUILLO_BINARY_DIR "/sordiva-app-XXXXXX")};
    QProcess tray;
    QProcess sordiva;
    QProcess second;
    QProcess recorder;
    QProcess player;
};

// The default input is one the user chose: save it and put it back.
class DefaultSource
{
public:
    DefaultSource() : m_saved(TestMicrophone::run(u"pactl"_s, {u"get-default-source"_s})) {}
    ~DefaultSource()
    {
        if (!m_saved.isEmpty())
            set(m_saved);
    }
    static void set(const QString &name) { TestMicrophone::run(u"pactl"_s, {u"set-default-source"_s, name}); }

private:
    QString m_saved;
};

// Killed during a hold, Sordiva leaves the microphone muted. The next start cannot tell that mute
// from one the user made again by hand meanwhile, so it never unmutes it; the user's own unmute
// then ends the marker.
TEST_F(SordivaExecutableTest, KilledDuringTheHoldTheNextStartLeavesTheMicToTheUser)
{
    if (!TestMicrophone::available())
        GTEST_SKIP() << "no sound server (run inside scripts/with-test-session)";
    TestMicrophone microphone(u"sk%1"_s.arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(microphone.loaded());
    const QString knock = knockFile();
    ASSERT_FALSE(knock.isEmpty());

    settle({{u"HoldSeconds"_s, 3}, {u"ListenMode"_s, u"always"_s}});
    DefaultSource restore;
    DefaultSource::set(microphone.mic);
    launch(sordiva);
    ASSERT_TRUE(knockUntilMuted(microphone, knock)) << sordiva.readAllStandardError().toStdString();
    ASSERT_TRUE(TrayAppRun::end(sordiva, SIGKILL, 30000));
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s) << "nothing gave it back";

    // Paused, so the next start only recovers and hears nothing.
    QFile saved(home.filePath(u"config/quillo/org.quillo.sordiva.json"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QJsonObject settings = QJsonDocument::fromJson(saved.readAll()).object();
    saved.close();
    ASSERT_TRUE(settings.contains(u"MuteMarker"_s)) << "the marker was stored before the mute";
    settings[u"Paused"_s] = true;
    settle(settings);
    launch(sordiva);
    ASSERT_TRUE(waitFor([] {
        return QString::fromLocal8Bit(X11Session::run(u"dbus-send"_s, {u"--session"_s, u"--print-reply"_s,
                                                                       u"--dest=org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                                       u"org.freedesktop.DBus.NameHasOwner"_s,
                                                                       u"string:org.quillo.sordiva"_s}))
            .contains(u"boolean true"_s);
    }));
    EXPECT_EQ(microphone.muteShown(), u"Mute: yes"_s);
    TestMicrophone::run(u"pactl"_s, {u"set-source-mute"_s, microphone.mic, u"0"_s});
    EXPECT_TRUE(waitFor([&] {
        QFile file(home.filePath(u"config/quillo/org.quillo.sordiva.json"_s));
        return file.open(QIODevice::ReadOnly) && !file.readAll().contains("MuteMarker");
    })) << "the user's unmute ends the marker";
    quit();
    EXPECT_EQ(microphone.muteShown(), u"Mute: no"_s);
}

TEST_F(SordivaExecutableTest, DocksOwnsItsBusNameAndASecondLaunchGivesWay)
{
    if (!TrayAppRun::canRun({u"trayer"_s, u"xdotool"_s}))
        GTEST_SKIP() << "needs trayer and xdotool";
    X11Session::startTray(tray);
    ASSERT_TRUE(tray.waitForStarted(10000));
    settle({});
    launch(sordiva);
    ASSERT_TRUE(waitFor([] { return X11Session::trayIcon(u"sordiva"_s, u"Sordiva"_s).has_value(); }))
        << sordiva.readAllStandardError().toStdString();
    const QString owner = QString::fromLocal8Bit(X11Session::run(
        u"dbus-send"_s, {u"--session"_s, u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                        u"org.freedesktop.DBus.NameHasOwner"_s, u"string:org.quillo.sordiva"_s}));
    EXPECT_TRUE(owner.contains(u"boolean true"_s)) << owner.toStdString();

    launch(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(sordiva.state(), QProcess::Running);
    EXPECT_TRUE(waitFor([] { return X11Session::windowShown(u"Sordiva is in your system tray"_s); }));
    quit();
}

TEST_F(SordivaExecutableTest, AKnockOnACallMutesAndSigtermDuringTheHoldGivesTheMicBack)
{
    if (!TestMicrophone::available())
        GTEST_SKIP() << "no sound server (run inside scripts/with-test-session)";
    TestMicrophone microphone(u"sx%1"_s.arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(microphone.loaded());
    const QString knock = knockFile();
    ASSERT_FALSE(knock.isEmpty());

    // A long hold, so the quit surely comes while the mute is held.
    settle({{u"HoldSeconds"_s, 3}});
    QProcessEnvironment zoom = QProcessEnvironment::systemEnvironment();
    zoom.insert(u"PULSE_PROP"_s, u"application.id=us.zoom.Zoom"_s);
    recorder.setProcessEnvironment(zoom);
    recorder.setStandardOutputFile(QProcess::nullDevice());
    recorder.start(u"parecord"_s, {u"--device=%1"_s.arg(microphone.mic)});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    launch(sordiva);

    ASSERT_TRUE(knockUntilMuted(microphone, knock)) << sordiva.readAllStandardError().toStdString();
    quit();
    EXPECT_EQ(microphone.muteShown(), u"Mute: no"_s);
}

TEST_F(SordivaExecutableTest, AlwaysModeGuardsTheDefaultInputAndANewDefaultMidHoldRestoresTheFirst)
{
    if (!TestMicrophone::available())
        GTEST_SKIP() << "no sound server (run inside scripts/with-test-session)";
    DefaultSource restore;
    TestMicrophone first(u"sa%1"_s.arg(QCoreApplication::applicationPid()));
    TestMicrophone other(u"sb%1"_s.arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(first.loaded() && other.loaded());
    const QString knock = knockFile();
    ASSERT_FALSE(knock.isEmpty());
    DefaultSource::set(first.mic);

    settle({{u"HoldSeconds"_s, 3}, {u"ListenMode"_s, u"always"_s}});
    launch(sordiva);
    ASSERT_TRUE(knockUntilMuted(first, knock)) << sordiva.readAllStandardError().toStdString();

    DefaultSource::set(other.mic);
    bool otherMuted = false;
    EXPECT_TRUE(waitFor([&] {
        otherMuted = otherMuted || other.muteShown() == u"Mute: yes"_s;
        return first.muteShown() == u"Mute: no"_s;
    }));
    EXPECT_FALSE(otherMuted);
    EXPECT_EQ(other.muteShown(), u"Mute: no"_s);
    quit();
}

} // namespace
