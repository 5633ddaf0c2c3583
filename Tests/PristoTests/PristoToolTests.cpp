/*
 * Checks what PristoTool tells the suite: its status, today's tally, a call for attention and the
 * undo it offers for a short while. The answers depend on the tool's watcher, so a test drives the
 * fake clipboard, front app, scheduler and clock and then asks the tool. Tests that copy something
 * activate the tool first, because the watcher has to be watching before a poll can clean.
 */
#include "FakePlatform.h"
#include "PristoTestSupport.h"
#include "PristoTool.h"

using namespace Qt::StringLiterals;

namespace {

class PristoToolTest : public ::testing::Test
{
protected:
    // A copy from a terminal that the watcher cleans at its next poll.
    void copyTerminalOutput()
    {
        platform.fakeWorkspace().setFront(u"org.gnome.Terminal"_s, u"Terminal"_s);
        platform.fakePasteboard().copyText(u"  one\n  two"_s);
        platform.fakeScheduler().advance(ClipboardWatcher::pollSeconds);
    }

    FakePlatform platform;
    // Held by pointer so that a test can build the tool anew after changing the platform. Declared
    // after the platform, it is destroyed before it.
    std::unique_ptr<PristoTool> tool = std::make_unique<PristoTool>(platform);
};

TEST_F(PristoToolTest, StatusSaysWhatTheWatcherDoes)
{
    tool->activate();
    EXPECT_EQ(tool->status(), u"Cleaning copies from terminals"_s);
    EXPECT_EQ(tool->today(), (ToolTally{0, u"cleaned"_s}));
    EXPECT_FALSE(tool->attention());

    copyTerminalOutput();
    EXPECT_EQ(tool->status(), u"1 copy cleaned today"_s);
    // The text is the same as before and still counts, so the tally goes by copies and not by
    // different texts.
    copyTerminalOutput();
    EXPECT_EQ(tool->status(), u"2 copies cleaned today"_s);
    EXPECT_EQ(tool->today(), (ToolTally{2, u"cleaned"_s}));

    tool->watcher()->setPaused(true);
    EXPECT_EQ(tool->status(), u"Paused"_s);
}

TEST_F(PristoToolTest, WithoutTheClipboardItNeedsAnX11Session)
{
    platform.fakePasteboard().reason = u"Reading the clipboard of other apps needs an X11 session (Xorg, or XWayland)."_s;
    // Built again so that this tool meets an unreadable clipboard from its start.
    tool = std::make_unique<PristoTool>(platform);
    tool->activate();
    // Comes after activate(), which would end the pause. Now two states compete for the status,
    // and the missing access has to win.
    tool->watcher()->setPaused(true);
    EXPECT_EQ(tool->status(), u"Needs clipboard access"_s) << "even while paused";
    const auto attention = tool->attention();
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->message, u"Pristo needs an X11 session to read the clipboard, so your copies aren't cleaned."_s);
    EXPECT_EQ(attention->fixTitle, u"Open Pristo"_s);
    EXPECT_FALSE(attention->fix) << "the suite opens Pristo's page instead";
    EXPECT_TRUE(tool->needsAttention());
}

TEST_F(PristoToolTest, UndoIsOfferedForTwoMinutesAfterAClean)
{
    tool->activate();
    EXPECT_FALSE(tool->quickAction());
    copyTerminalOutput();
    auto action = tool->quickAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title, u"Undo"_s);
    EXPECT_EQ(action->symbol, u"arrow.uturn.backward"_s);
    EXPECT_EQ(action->help, u"Put your last copy back as it was"_s);

    // undoSeconds is two minutes: 119 seconds after the clean the undo is still offered, and at
    // 120 it is gone.
    platform.fakeClock().advance(PristoTool::undoSeconds - 1);
    EXPECT_TRUE(tool->quickAction());
    platform.fakeClock().advance(1);
    EXPECT_FALSE(tool->quickAction()) << "exactly two minutes is too late";
}

TEST_F(PristoToolTest, UndoPutsTheOriginalBackAndIsGoneThen)
{
    tool->activate();
    copyTerminalOutput();
    tool->performQuickAction();
    // Compares the raw bytes with both indents, so a put-back text that was cleaned once more
    // would fail.
    EXPECT_EQ(platform.fakePasteboard().current().data(Pasteboard::plainText), QByteArray("  one\n  two"));
    EXPECT_FALSE(tool->quickAction());
}

TEST_F(PristoToolTest, UndoIsGoneOnceSomethingElseWasCopied)
{
    tool->activate();
    copyTerminalOutput();
    // The new copy comes from an editor and gives nothing to clean. The undo has to vanish because
    // of the copy itself, which the watcher notices at its next poll.
    platform.fakeWorkspace().setFront(u"org.gnome.TextEditor"_s, u"Text Editor"_s);
    platform.fakePasteboard().copyText(u"plain words"_s);
    platform.fakeScheduler().advance(ClipboardWatcher::pollSeconds);
    EXPECT_FALSE(tool->quickAction());
}

TEST_F(PristoToolTest, TurningOnEndsAPauseAndTurningOffStopsWatching)
{
    // Paused beforehand, so that activate() has a pause to end.
    tool->watcher()->setPaused(true);
    tool->activate();
    EXPECT_FALSE(tool->watcher()->isPaused());
    EXPECT_TRUE(tool->watcher()->isWatching());

    tool->watcher()->setPaused(true);
    tool->deactivate();
    EXPECT_FALSE(tool->watcher()->isWatching());
    EXPECT_TRUE(tool->watcher()->isPaused()) << "stopping leaves the pause as it was";
    tool->activate();
    EXPECT_FALSE(tool->watcher()->isPaused());
}

TEST_F(PristoToolTest, SettingsLiveInTheToolsOwnDomain)
{
    tool->watcher()->setCleansLinks(false);
    // Saved settings are found under this store name and key; changing either would leave a user's
    // earlier choice unread.
    EXPECT_EQ(platform.fakeSettings().store(u"org.quillo.pristo"_s).value(u"CleanLinks"_s), QJsonValue(false));
    EXPECT_EQ(tool->panel(), QUrl(u"qrc:/qt/qml/Pristo/qml/PanelView.qml"_s));
    EXPECT_EQ(tool->tagline(), u"Cleans text copied from terminals and AI chats"_s);
}

} // namespace
