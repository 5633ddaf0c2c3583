/*
 * Runs the whole Kadrix tool on a fake platform, from a screenshot file appearing in the watched
 * folder to the paste and the return of the user's copy. Time moves only when a test advances the
 * fake scheduler, except for reading the picture, which happens on a real worker and has to be
 * waited for. The tests check the status and attention texts, the position a shortcut pastes, and
 * what stopping does to shortcuts, queued presses and a pending restore.
 */
#include "EventWait.h"
#include "FakePlatform.h"
#include "KadrixTool.h"
#include "QtPrinters.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const Qt::KeyboardModifiers ctrlSuper = Qt::ControlModifier | Qt::MetaModifier;

// The tool on the fake platform, watching a screenshot folder inside the fake home.
class KadrixToolTest : public ::testing::Test
{
protected:
    KadrixToolTest()
    {
        shots = platform.fakePaths().userFolder(Paths::UserFolder::Pictures) + u"/Screenshots"_s;
        QDir().mkpath(shots);
        platform.fakeScreenshots().folderList = {shots};
        platform.fakePasteboard().copyText(u"the user's copy"_s);
    }
    // Created at the first call, so a test can first change the folders or the keyboard's state
    // and have the tool start with them.
    KadrixTool &tool()
    {
        if (!m_tool)
            m_tool = std::make_unique<KadrixTool>(platform);
        return *m_tool;
    }
    // A screenshot the store takes.
    void takeScreenshot(const QString &name)
    {
        // Writes a real image file, reports the folder change by hand and lets the store's waiting
        // times pass.
        QImage image(32, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(QDir(shots).filePath(name), "PNG");
        platform.fakeFolderWatcher().fire(shots);
        // Both waits have to run out before the store takes the file: the one that gathers folder
        // events and the one that sees the file stay unchanged. The extra hundredth carries the
        // clock clearly past their sum.
        platform.fakeScheduler().advance(ScreenshotStore::debounce + ScreenshotStore::stableInterval + 0.01);
    }
    void press(Qt::Key key)
    {
        platform.fakeKeyEvents().press(KeyEvents::Shortcut{key, ctrlSuper});
        platform.fakeScheduler().advance(0.001);
    }
    // The picture is read on the paster's worker: the clipboard is written once it is back.
    void untilRead()
    {
        // The limit is 20 seconds of real time, since the fake clock does not drive the worker. A
        // failed ASSERT here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(EventWait::until([this] { return tool().paster()->readsUnderWay() == 0; }, 20000));
    }

    FakePlatform platform;
    QString shots;

private:
    // Declared after the platform, so it is destroyed first, while the platform it refers to still
    // exists.
    std::unique_ptr<KadrixTool> m_tool;
};

TEST_F(KadrixToolTest, StatusCountsTheRecentShotsWithTheShortcut)
{
    tool().activate();
    EXPECT_EQ(tool().status(), u"Ctrl+Super+V pastes the latest · 0 recent"_s);
    EXPECT_FALSE(tool().attention());
    // The tally counts pastes, not screenshots, and so starts at zero.
    EXPECT_EQ(tool().today(), (ToolTally{0, u"pasted"_s}));
    takeScreenshot(u"a.png"_s);
    takeScreenshot(u"b.png"_s);
    EXPECT_EQ(tool().status(), u"Ctrl+Super+V pastes the latest · 2 recent"_s);
    tool().hotKeys()->setModifierMask(2304);
    EXPECT_EQ(tool().status(), u"Alt+Super+V pastes the latest · 2 recent"_s);
}

TEST_F(KadrixToolTest, FolderProblemWinsOverTheKeyboard)
{
    // Both problems are set before the tool exists, so its first activation meets them together
    // and has to choose which to report.
    platform.fakeScreenshots().folderList = {shots + u"/missing"_s};
    platform.fakeKeyEvents().reason = u"Needs an X11 session"_s;
    tool().activate();
    // The folder lies inside the fake home, so the messages shorten its path with a tilde.
    const QString shown = u"~/Pictures/Screenshots/missing"_s;
    EXPECT_EQ(tool().status(), u"Needs access to "_s + shown);
    const auto attention = tool().attention();
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->message, u"Kadrix can't open "_s + shown + u", where your screenshots save."_s);
    EXPECT_FALSE(attention->fix);
    // The shortcuts are taken all the same.
    platform.fakeKeyEvents().reason.clear();
    // The first activation ran while the keyboard was unavailable; a second one is needed to take
    // the shortcuts. The folder is still missing, which must not keep them from being registered.
    tool().deactivate();
    tool().activate();
    EXPECT_EQ(platform.fakeKeyEvents().activeRegistrations(), 10);
}

TEST_F(KadrixToolTest, WithoutX11TheAttentionSaysSoWithNoFix)
{
    platform.fakeKeyEvents().reason = u"Needs an X11 session"_s;
    // Chosen before activation, to show that the message names the current pair and not the
    // default one.
    tool().hotKeys()->setModifierMask(2304);
    tool().activate();
    EXPECT_EQ(tool().status(), u"Needs an X11 session to paste"_s);
    const auto attention = tool().attention();
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->message, u"Kadrix needs an X11 session to paste with Alt+Super+V."_s);
    EXPECT_EQ(attention->fixTitle, u"Open Kadrix"_s);
    EXPECT_FALSE(attention->fix);
}

TEST_F(KadrixToolTest, ShortcutPastesThePositionAndAnEmptyOneDoesNothing)
{
    tool().activate();
    takeScreenshot(u"one.png"_s);
    takeScreenshot(u"two.png"_s);
    takeScreenshot(u"three.png"_s);
    // A baseline, because the fixture has already put the user's copy on the pasteboard.
    const int writes = platform.fakePasteboard().writes;
    // Three shots fill positions 0 to 2, so 5, which asks for position 4, finds nothing: no write
    // and no notice.
    press(Qt::Key_5);
    EXPECT_EQ(platform.fakePasteboard().writes, writes);
    EXPECT_FALSE(tool().paster()->notice().has_value());

    press(Qt::Key_2); // the second newest
    untilRead();
    ASSERT_EQ(platform.fakePasteboard().writes, writes + 1);
    // Newest first the shots are three, two, one, so position 1 is two.png, offered as a file
    // address.
    EXPECT_EQ(platform.fakePasteboard().current().data(Pasteboard::uriList),
              QUrl::fromLocalFile(QDir(shots).filePath(u"two.png"_s)).toEncoded());
    // Long enough for both the paste keystroke and the restore after it, so the checks below see
    // the finished round.
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(platform.fakeKeyEvents().postedPastes, 1);
    EXPECT_EQ(platform.fakePasteboard().text(), u"the user's copy"_s);
    EXPECT_EQ(tool().today(), (ToolTally{1, u"pasted"_s}));
}

TEST_F(KadrixToolTest, OffAndOnAgainHoldsExactlyTenShortcuts)
{
    for (int round = 0; round < 3; ++round) {
        tool().activate();
        tool().deactivate();
    }
    EXPECT_EQ(platform.fakeKeyEvents().activeRegistrations(), 0);
    tool().activate();
    EXPECT_EQ(platform.fakeKeyEvents().activeRegistrations(), 10);
}

TEST_F(KadrixToolTest, TurningOffOrQuittingWithARestorePendingRestoresFirst)
{
    tool().activate();
    takeScreenshot(u"a.png"_s);
    press(Qt::Key_V);
    untilRead();
    // The picture is on the clipboard but the paste has not been typed yet; turning off now must
    // still bring the copy back at once, without the clock moving.
    EXPECT_NE(platform.fakePasteboard().text(), u"the user's copy"_s);
    tool().deactivate();
    EXPECT_EQ(platform.fakePasteboard().text(), u"the user's copy"_s);

    tool().activate();
    press(Qt::Key_V);
    untilRead();
    platform.fakeScheduler().advance(0.1); // typed, the restore still waiting
    // One, not two: the first round was stopped before its keystroke, so only this second paste
    // was typed.
    ASSERT_EQ(platform.fakeKeyEvents().postedPastes, 1);
    tool().willTerminate();
    EXPECT_EQ(platform.fakePasteboard().text(), u"the user's copy"_s);
    EXPECT_FALSE(tool().isRunning());
}

TEST_F(KadrixToolTest, PressAfterStopDoesNothing)
{
    tool().activate();
    takeScreenshot(u"a.png"_s);
    const int writes = platform.fakePasteboard().writes;
    // Pressed without advancing the scheduler, so the press is still queued when the tool stops;
    // the second that passes afterwards gives it every chance to write.
    platform.fakeKeyEvents().press(KeyEvents::Shortcut{Qt::Key_V, ctrlSuper});
    tool().deactivate();
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(platform.fakePasteboard().writes, writes);
}

} // namespace
