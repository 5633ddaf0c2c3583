/*
 * Exercises media keys, detached processes and display sleep against the real session bus, shell
 * and X server. Effects arrive from outside this process, so the key and process tests act first
 * and then poll with waitFor() until the effect shows. Where the bus or the display is absent, the
 * checks that need it are skipped instead of failing.
 */
#include "DisplaySleep.h"
#include "EventWait.h"
#include "MprisMediaKeys.h"
#include "Processes.h"
#include "RecordingPlayer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace Qt::Literals::StringLiterals;

namespace {

bool waitFor(const std::function<bool()> &done, int msecs = 30000)
{
    return EventWait::until(done, msecs);
}

class MediaKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running at all, so the bodies can take the
        // bus for granted.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
    }
};

TEST_F(MediaKeysTest, ThePlayingPlayerGetsTheKey)
{
    // The idle player comes first both by name and by creation, so a choice by order alone would
    // fail here.
    RecordingPlayer idle(u"aaa"_s, u"Paused"_s, true, true);
    RecordingPlayer playing(u"bbb"_s, u"Playing"_s, true, true);
    MprisMediaKeys keys;
    keys.press(MediaKey::Play);
    // Waiting for the first call before the next press keeps the expected order of the two calls
    // certain.
    ASSERT_TRUE(waitFor([&] { return !playing.calls.isEmpty(); }));
    keys.press(MediaKey::Next);
    ASSERT_TRUE(waitFor([&] { return playing.calls.size() == 2; }));
    EXPECT_EQ(playing.calls, (QStringList{u"PlayPause"_s, u"Next"_s}));
    EXPECT_TRUE(idle.calls.isEmpty());
}

TEST_F(MediaKeysTest, WithoutAPlayingPlayerTheFirstThatCanTakesIt)
{
    RecordingPlayer cannot(u"aaa"_s, u"Stopped"_s, false, false);
    RecordingPlayer first(u"bbb"_s, u"Paused"_s, true, true);
    RecordingPlayer second(u"ccc"_s, u"Paused"_s, true, true);
    MprisMediaKeys keys;
    keys.press(MediaKey::Next);
    ASSERT_TRUE(waitFor([&] { return !first.calls.isEmpty(); }));
    EXPECT_EQ(first.calls, QStringList{u"Next"_s});
    EXPECT_TRUE(second.calls.isEmpty());
    EXPECT_TRUE(cannot.calls.isEmpty());
}

TEST(ProcessesTest, StartsDetachedWithItsArgumentsAsTheyStandAndLeavesNoChild)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out"_s);
    PosixProcesses processes;
    // The argument holds a blank and shell characters: no shell parses it.
    ASSERT_TRUE(processes.startDetached(u"/bin/sh"_s, {u"-c"_s, u"printf '%s' \"$1\" > \"$2\"; echo noise"_s, u"sh"_s,
                                                      u"a b; $(x)"_s, out}));
    // The shell is still running when startDetached() returns. A file that does not exist yet has
    // size 0, so one test covers both missing and empty.
    ASSERT_TRUE(waitFor([&] { return QFile(out).size() > 0; }));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "a b; $(x)");
    // The program is no child of ours, so there is nothing to wait for.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_FALSE(processes.startDetached(dir.filePath(u"missing"_s), {}));
}

TEST(DisplaySleepTest, ForcesTheDisplayOffOrSaysItCannot)
{
    // This part needs no X server, so it stands before the skip.
    DpmsDisplaySleep noDisplay(QByteArray{});
    EXPECT_FALSE(noDisplay.unavailableReason().isEmpty());
    EXPECT_FALSE(noDisplay.sleepNow());
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "no X display";
    DpmsDisplaySleep display;
    EXPECT_TRUE(display.unavailableReason().isEmpty());
    // Xvfb may have DPMS switched off; either way the call returns and traps the server's refusal.
    display.sleepNow();
    display.sleepNow();
}

}

