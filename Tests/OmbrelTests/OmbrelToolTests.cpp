#include "FakePlatform.h"
#include "OmbrelTool.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Gesture = KeyEvents::PasteGesture;

namespace {

const QString token = u"ghp_"_s + u"R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s;
const QString secretText = u"export GITHUB_TOKEN="_s + token;

// The tool on the fake platform: the test puts apps in front, presses keys and advances time.
class OmbrelToolTest : public ::testing::Test
{
protected:
    OmbrelToolTest() { platform.fakeWorkspace().setFront(u"com.anthropic.claudefordesktop"_s, u"Claude"_s); }

    FakeKeyEvents &keys() { return platform.fakeKeyEvents(); }
    void switchTo(const QString &id, const QString &name)
    {
        platform.fakeWorkspace().setFront(id, name);
        platform.fakeWindowInspector().activate();
    }

    FakePlatform platform;
    OmbrelTool tool{platform};
};

TEST_F(OmbrelToolTest, StatusSaysWhatStopsItFirst)
{
    keys().reason = u"no X11"_s;
    tool.guardian()->refreshAccessibility();
    tool.guardian()->setPaused(true);
    EXPECT_EQ(tool.status(), u"Needs an X11 session to guard Ctrl+V"_s);
    ASSERT_TRUE(tool.attention());
    EXPECT_EQ(tool.attention()->message, u"Veilo needs an X11 session to see Ctrl+V before the app does."_s);

    keys().reason.clear();
    tool.guardian()->refreshAccessibility();
    EXPECT_EQ(tool.status(), u"Paused"_s);
    EXPECT_FALSE(tool.attention());
    tool.guardian()->setPaused(false);
    EXPECT_EQ(tool.status(), u"Guarding pastes into AI apps"_s);
}

// A layout where no key types V leaves nothing to hold: pastes go through unmasked, and the tool
// says so until the layout changes.
TEST_F(OmbrelToolTest, ALayoutWithoutAVKeyIsReported)
{
    keys().pasteProblem = u"No key of this keyboard layout types V."_s;
    tool.activate();
    EXPECT_EQ(tool.status(), u"Can't find the V key of this keyboard layout"_s);
    ASSERT_TRUE(tool.attention());
    EXPECT_TRUE(tool.attention()->message.contains(u"pastes go through unmasked"_s));

    int changes = 0;
    QObject::connect(&tool, &ToolModule::changed, [&] { ++changes; });
    keys().pasteProblem.clear();
    platform.fakeScheduler().advance(PasteTap::healthInterval);
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(tool.attention());
    EXPECT_EQ(tool.status(), u"Guarding pastes into AI apps"_s);
}

TEST_F(OmbrelToolTest, AGuardedPasteIsMaskedAndCountedAsSecrets)
{
    tool.activate();
    platform.fakePasteboard().copyText(secretText + u"\nAWS_SECRET_ACCESS_KEY=q8Zr2Lw9Xk4Tn7Vb1Mc6Hs3Pd5Fg0JyUe8RtWa2K"_s);
    ASSERT_TRUE(keys().press(Gesture::ControlV));
    EXPECT_FALSE(platform.fakePasteboard().text()->contains(token));
    const int secrets = tool.guardian()->secretsToday();
    EXPECT_GE(secrets, 2);
    EXPECT_EQ(tool.today(), (ToolTally{secrets, u"masked"_s}));
    EXPECT_EQ(tool.status(), QString::number(secrets) + u" secrets masked today"_s);
    platform.fakeScheduler().advance(0.8);
    EXPECT_TRUE(platform.fakePasteboard().text()->contains(token));

    platform.fakePasteboard().copyText(secretText);
    keys().press(Gesture::ControlV);
    EXPECT_EQ(tool.guardian()->pastesToday(), 2);
}

// The masked copy is written only while the paste's key still waits, and the key goes on once
// it is written; a key the hold limit already let go is left to paste the clipboard as it is.
TEST_F(OmbrelToolTest, TheMaskedCopyIsWrittenOnlyWhileTheKeyWaits)
{
    tool.activate();
    platform.fakePasteboard().copyText(secretText);
    keys().press(Gesture::ControlV);
    EXPECT_EQ(keys().keptPastes, 1);
    EXPECT_EQ(keys().releasedPastes, 1);
    EXPECT_FALSE(platform.fakePasteboard().text()->contains(token));
    platform.fakeScheduler().advance(0.8);

    keys().holdLapsed = true;
    platform.fakePasteboard().copyText(secretText);
    const int writes = platform.fakePasteboard().writes;
    keys().press(Gesture::ControlV);
    EXPECT_EQ(platform.fakePasteboard().writes, writes);
    EXPECT_EQ(platform.fakePasteboard().text(), secretText);
    EXPECT_EQ(tool.guardian()->pastesToday(), 1);
}

TEST_F(OmbrelToolTest, OneSecretIsSaidInTheSingular)
{
    tool.activate();
    platform.fakePasteboard().copyText(secretText);
    keys().press(Gesture::ControlV);
    EXPECT_EQ(tool.status(), u"1 secret masked today"_s);
}

TEST_F(OmbrelToolTest, TheHoldFollowsTheAppInFrontAndItsSwitch)
{
    tool.activate();
    EXPECT_EQ(keys().gestures, KeyEvents::PasteGestures(Gesture::ControlV));

    switchTo(u"org.gnome.Terminal"_s, u"Terminal"_s);
    EXPECT_EQ(keys().gestures, Gesture::ControlV | Gesture::ControlShiftV | Gesture::ShiftInsert);

    switchTo(u"org.gnome.TextEditor"_s, u"Text Editor"_s);
    EXPECT_EQ(keys().gestures, KeyEvents::PasteGestures());

    switchTo(u"org.gnome.Terminal"_s, u"Terminal"_s);
    tool.guardian()->setGuardsTerminals(false);
    EXPECT_EQ(keys().gestures, KeyEvents::PasteGestures());
    tool.guardian()->setGuardsTerminals(true);
    tool.guardian()->setPaused(true);
    EXPECT_EQ(keys().gestures, KeyEvents::PasteGestures());

    tool.deactivate();
    EXPECT_EQ(keys().gestures, KeyEvents::PasteGestures());
    EXPECT_FALSE(keys().handler);
    EXPECT_EQ(platform.fakeWindowInspector().watcherCount(), 0);
}

TEST_F(OmbrelToolTest, TurningTheToolOnAgainClearsAPause)
{
    tool.activate();
    tool.guardian()->setPaused(true);
    tool.deactivate();
    tool.activate();
    EXPECT_FALSE(tool.guardian()->isPaused());
}

TEST_F(OmbrelToolTest, TheShortcutPastesTheOriginalOnceTheKeysAreUp)
{
    tool.activate();
    ASSERT_EQ(keys().activeRegistrations(), 1);
    platform.fakePasteboard().copyText(secretText);
    keys().press(Gesture::ControlV);

    keys().heldModifiers = Qt::AltModifier | Qt::MetaModifier;
    keys().press(OriginalHotKey::shortcut);
    EXPECT_EQ(platform.fakePasteboard().text(), secretText); // put back at once
    platform.fakeScheduler().advance(0.2);
    EXPECT_EQ(keys().postedPastes, 0); // Alt and Super still down
    keys().heldModifiers = {};
    platform.fakeScheduler().advance(0.05);
    EXPECT_EQ(keys().postedPastes, 1);
    EXPECT_EQ(keys().lastPosted, Gesture::ControlV);
    EXPECT_TRUE(tool.guardian()->recent().front().originalPasted);

    tool.deactivate();
    EXPECT_EQ(keys().activeRegistrations(), 0);
}

// A terminal takes Ctrl+V as a literal ^V: the original goes in with the terminal's own paste.
TEST_F(OmbrelToolTest, TheShortcutPastesIntoATerminalWithItsOwnGesture)
{
    tool.activate();
    switchTo(u"org.gnome.Terminal"_s, u"Terminal"_s);
    keys().press(OriginalHotKey::shortcut);
    platform.fakeScheduler().advance(0.05);
    EXPECT_EQ(keys().lastPosted, Gesture::ControlShiftV);

    tool.guardian()->setGuardsTerminals(false); // guarded or not, it is a terminal
    keys().press(OriginalHotKey::shortcut);
    platform.fakeScheduler().advance(0.05);
    EXPECT_EQ(keys().postedPastes, 2);
    EXPECT_EQ(keys().lastPosted, Gesture::ControlShiftV);
}

TEST_F(OmbrelToolTest, TheShortcutsWaitEndsAfterASecond)
{
    tool.activate();
    keys().heldKeys.insert(Qt::Key_V);
    keys().press(OriginalHotKey::shortcut);
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(keys().postedPastes, 0);
    platform.fakeScheduler().advance(0.05);
    EXPECT_EQ(keys().postedPastes, 1);
}

TEST_F(OmbrelToolTest, AShortcutAnotherProgramHoldsLeavesTheRestWorking)
{
    keys().takenByOthers << OriginalHotKey::shortcut;
    tool.activate();
    EXPECT_EQ(keys().activeRegistrations(), 0);
    EXPECT_EQ(keys().gestures, KeyEvents::PasteGestures(Gesture::ControlV));
}

// Quitting before the 0.8 s are up must not leave the masked copy on the clipboard.
TEST_F(OmbrelToolTest, QuittingRightAfterAMaskedPastePutsTheOriginalBack)
{
    tool.activate();
    platform.fakePasteboard().copyText(secretText);
    keys().press(Gesture::ControlV);
    tool.willTerminate();
    EXPECT_EQ(platform.fakePasteboard().text(), secretText);
    EXPECT_FALSE(tool.isRunning());
}

TEST_F(OmbrelToolTest, StoppingLeavesAWaitingRestoreToRunOnTime)
{
    tool.activate();
    platform.fakePasteboard().copyText(secretText);
    keys().press(Gesture::ControlV);
    tool.deactivate();
    EXPECT_NE(platform.fakePasteboard().text(), secretText);
    platform.fakeScheduler().advance(0.8);
    EXPECT_EQ(platform.fakePasteboard().text(), secretText);
}

TEST_F(OmbrelToolTest, KeyboardThatCanBeReachedLaterIsTakenAtTheNextHealthCheck)
{
    keys().reason = u"no X11"_s;
    tool.guardian()->refreshAccessibility();
    tool.activate();
    EXPECT_EQ(keys().interceptCalls, 0);
    keys().reason.clear();
    platform.fakeScheduler().advance(2.0);
    EXPECT_TRUE(tool.guardian()->accessibilityGranted());
    EXPECT_EQ(keys().gestures, KeyEvents::PasteGestures(Gesture::ControlV));
}

}
