/*
 * Drives a ClipboardWatcher against a fake clipboard, front app, settings store, clock and
 * scheduler, so no real clipboard or waiting is involved. Most tests put a copy on the clipboard
 * in the name of an app, then either call process() directly or start() the watcher and advance
 * the scheduler. They then compare the clipboard, its write and read counters and the watcher's
 * last() record with what is expected. Tables of rows cover which clean applies to which app and
 * which extra types make a copy untouchable. The remaining tests cover written types, access,
 * watching, pause, restore, daily counts and settings.
 */
#include "ClipboardWatcher.h"
#include "FakePlatform.h"
#include "PristoTestSupport.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Kind = ClipboardWatcher::CleanKind;

namespace {

// App ids of each kind, as the desktop names them.
const QString terminal = u"org.gnome.Terminal"_s;
const QString editor = u"code"_s;
const QString browser = u"firefox"_s;
const QString chatApp = u"com.openai.chat"_s;
// Counts as neither editor nor terminal here, whatever its id suggests: the padded text that is
// cleaned when it comes from `code` stays as it was when it comes from this app.
const QString otherApp = u"org.gnome.TextEditor"_s;

// Output of a margin only: sure enough for a terminal, not for an editor.
const QString marginOutput = u"  first line\n  second line"_s;
// The four trailing spaces are the only thing to clean, and they are evidence enough for an editor
// as well as for a terminal.
const QString paddedOutput = u"hello    "_s;
// Holds one parameter that goes and one that must survive: `utm_source=news` is removed, `id=3`
// stays.
const QString trackedLink = u"https://example.com/page?utm_source=news&id=3"_s;
const QString curlyCommand = u"git commit -m \u201Cfix\u201D"_s;
const QString markdown = u"# Title\nA **bold** word"_s;

class ClipboardWatcherTest : public ::testing::Test
{
protected:
    // platform is a member and so already built when this body runs; the store is made here from
    // the shared settings under Pristo's id.
    ClipboardWatcherTest() { store = std::make_unique<FakeSettingsStore>(platform.fakeSettings().shared(u"org.quillo.pristo"_s)); }

    // Builds the watcher at the first call and returns the same one afterwards. Whatever a test
    // puts into the store, the clock or the pasteboard before that call is already there when the
    // watcher is constructed.
    ClipboardWatcher &watcher()
    {
        if (!m_watcher)
            m_watcher = std::make_unique<ClipboardWatcher>(pasteboard, workspace, *store, platform.fakeClock(),
                                                           platform.fakeScheduler());
        return *m_watcher;
    }
    // Another app copies the text while `app` is in front.
    void copyFrom(const QString &app, const QString &text, const QList<std::pair<QString, QByteArray>> &more = {})
    {
        // The front app is set before the copy is made, so a watcher that hears of the copy finds
        // the right app in front. Only the terminal gets a display name of its own; other apps are
        // named by their id.
        workspace.setFront(app, app == terminal ? u"Terminal"_s : app);
        pasteboard.copyText(text, more);
    }
    // A clipboard without plain text reads as an empty string here, so tests that must tell absent
    // from empty ask the item's data() themselves.
    QString clipboardText() const { return QString::fromUtf8(pasteboard.current().data(Pasteboard::plainText).value_or(QByteArray())); }

    // Must stay declared before the two references below, which are bound to objects it hands out
    // while the members are being initialised.
    FakePlatform platform;
    FakePasteboard &pasteboard = platform.fakePasteboard();
    FakeWorkspace &workspace = platform.fakeWorkspace();
    std::unique_ptr<FakeSettingsStore> store;

private:
    // Declared last so that it is destroyed first: the watcher was given references to the
    // pasteboard, the workspace, the store, the clock and the scheduler.
    std::unique_ptr<ClipboardWatcher> m_watcher;
};

// --- Which pass cleans what, by the app in front -----------------------------------------------

struct PassCase
{
    const char *name;
    QString app;
    QString copied;
    std::optional<Kind> kind; // nothing: the copy stays as it was
    QString expected;
    QJsonObject settings{};
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ClipboardWatcherPasses : public ClipboardWatcherTest, public ::testing::WithParamInterface<PassCase>
{
};

TEST_P(ClipboardWatcherPasses, RunsThePassesOfTheFrontAppInOrder)
{
    const PassCase &row = GetParam();
    // The row's settings go into the store before the first watcher() call below, so the watcher
    // is built with them in place.
    for (auto it = row.settings.begin(); it != row.settings.end(); ++it)
        store->setValue(it.key(), it.value());
    copyFrom(row.app, row.copied);
    // Taken after the copy, so any further change of the count could only come from a write by the
    // watcher.
    const qint64 before = pasteboard.changeCount();

    // process() reports whether it cleaned something, which must agree with whether the row names
    // a kind.
    EXPECT_EQ(watcher().process(), row.kind.has_value());
    if (!row.kind) {
        EXPECT_EQ(pasteboard.changeCount(), before) << "the clipboard must be left untouched";
        // With nothing cleaned there is no record at all, so the checks below, which dereference
        // last(), must not be reached.
        EXPECT_FALSE(watcher().last());
        return;
    }
    ASSERT_TRUE(watcher().last());
    EXPECT_EQ(watcher().last()->kind, *row.kind);
    // The record keeps the text as it was copied next to the cleaned one; the clipboard itself
    // must hold the cleaned one.
    EXPECT_EQ(watcher().last()->original, row.copied);
    EXPECT_EQ(watcher().last()->text, row.expected);
    EXPECT_FALSE(watcher().last()->parts.isEmpty());
    EXPECT_EQ(clipboardText(), row.expected);
}

const QJsonObject editorsOff{{u"CleanInEditors"_s, false}};
const QJsonObject linksOff{{u"CleanLinks"_s, false}};
const QJsonObject markdownInBrowsers{{u"FlattenMarkdownInBrowsers"_s, true}};
// The browser switch is on while the main switch is off, and the row using it copies from the chat
// app: the main switch alone must be enough to leave that markdown as it is.
const QJsonObject markdownOff{{u"FlattenAIMarkdown"_s, false}, {u"FlattenMarkdownInBrowsers"_s, true}};

// Rows are best read in groups that share a text and differ in app or setting. Padded output is
// cleaned from the editor, but not from another app, nor from the editor once its switch is off.
// Curly quotes in a command become straight ones in the editor and the browser, but stay in the
// terminal. A link is cleaned even with no app in front, so that pass does not depend on knowing
// the app.
INSTANTIATE_TEST_SUITE_P(
    Apps, ClipboardWatcherPasses,
    ::testing::Values(
        PassCase{"terminal_output", terminal, marginOutput, Kind::Output, u"first line\nsecond line"_s},
        PassCase{"editor_needs_high_confidence", editor, marginOutput, std::nullopt, {}},
        PassCase{"editor_output_sure_enough", editor, paddedOutput, Kind::Output, u"hello"_s},
        PassCase{"editor_off_is_like_any_app", editor, paddedOutput, std::nullopt, {}, editorsOff},
        PassCase{"other_app_output_left_alone", otherApp, paddedOutput, std::nullopt, {}},
        PassCase{"link_in_browser", browser, trackedLink, Kind::Link, u"https://example.com/page?id=3"_s},
        PassCase{"link_in_terminal", terminal, trackedLink, Kind::Link, u"https://example.com/page?id=3"_s},
        PassCase{"link_cleaning_off", browser, trackedLink, std::nullopt, {}, linksOff},
        PassCase{"command_never_fixed_in_terminal", terminal, curlyCommand, std::nullopt, {}},
        PassCase{"command_in_editor", editor, curlyCommand, Kind::Command, u"git commit -m \"fix\""_s},
        PassCase{"command_in_browser", browser, curlyCommand, Kind::Command, u"git commit -m \"fix\""_s},
        PassCase{"markdown_in_chat_app", chatApp, markdown, Kind::Markdown, u"Title\nA bold word"_s},
        PassCase{"markdown_in_a_linux_chat_app", u"com.jeffser.Alpaca"_s, markdown, Kind::Markdown, u"Title\nA bold word"_s},
        PassCase{"markdown_in_claude_on_linux", u"claude-desktop"_s, markdown, Kind::Markdown, u"Title\nA bold word"_s},
        PassCase{"markdown_in_browser_needs_its_switch", browser, markdown, std::nullopt, {}},
        PassCase{"markdown_in_browser", browser, markdown, Kind::Markdown, u"Title\nA bold word"_s, markdownInBrowsers},
        PassCase{"markdown_off", chatApp, markdown, std::nullopt, {}, markdownOff},
        PassCase{"no_app_in_front", QString(), trackedLink, Kind::Link, u"https://example.com/page?id=3"_s}),
    RowName());

// --- Copies that are never touched ---------------------------------------------------------------

struct SkipCase
{
    const char *name;
    QList<std::pair<QString, QByteArray>> types; // after the plain text
};

// Each row adds types to a copy that would otherwise be cleaned, so the added type is the only
// reason for leaving it alone.
class ClipboardWatcherSkips : public ClipboardWatcherTest, public ::testing::WithParamInterface<SkipCase>
{
};

TEST_P(ClipboardWatcherSkips, LeavesTheCopyAlone)
{
    copyFrom(terminal, paddedOutput, GetParam().types);
    // The whole item is compared, not just its text, and the write counter must stay at zero as
    // well: writing back identical content would pass the first check but fail the second.
    const PasteboardItem copied = pasteboard.current();
    EXPECT_FALSE(watcher().process());
    EXPECT_EQ(pasteboard.current(), copied);
    EXPECT_EQ(pasteboard.writes, 0);
}

// Several rows carry empty data, so the mere presence of the type has to be enough. In the last
// row the file link follows a comment line, so a check of the first line alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Types, ClipboardWatcherSkips,
    ::testing::Values(
        SkipCase{"password_manager_hint", {{u"x-kde-passwordManagerHint"_s, "secret"}}},
        SkipCase{"transient", {{u"application/x-org.quillo.transient"_s, {}}}},
        SkipCase{"our_marker", {{u"application/x-org.quillo.pristo.cleaned"_s, {}}}},
        SkipCase{"concealed_macos_name", {{u"org.nspasteboard.ConcealedType"_s, {}}}},
        SkipCase{"files_of_a_file_manager", {{u"x-special/gnome-copied-files"_s, "copy\nfile:///tmp/a"}}},
        SkipCase{"file_uri_list", {{u"text/uri-list"_s, "# dragged\r\nfile:///home/me/notes.txt\r\n"}}}),
    RowName());

TEST_F(ClipboardWatcherTest, CopiesWithoutPlainTextAreNotRead)
{
    PasteboardItem picture;
    // The hex escape ends before the P, which is no hex digit, so the data is one byte 0x89
    // followed by "PNG".
    picture.set(u"image/png"_s, "\x89PNG");
    workspace.setFront(terminal, u"Terminal"_s);
    pasteboard.copy(picture);
    EXPECT_FALSE(watcher().process());
    EXPECT_EQ(pasteboard.writes, 0);
}

TEST_F(ClipboardWatcherTest, ALinkListFromABrowserIsNoFileCopy)
{
    // The same type as in the skipped file copies, but with a web address in it: what counts is
    // whether the list names files, not that there is a list.
    copyFrom(browser, trackedLink, {{u"text/uri-list"_s, trackedLink.toUtf8()}});
    EXPECT_TRUE(watcher().process());
}

TEST_F(ClipboardWatcherTest, TextUpToTheSizeLimitIsCleaned)
{
    // One padded line: exactly 500,000 bytes of UTF-8 is cleaned, one byte more is not.
    const QString fits = QString(ClipboardWatcher::largestText - 4, u'x') + u"    "_s;
    // All characters are ASCII, so the length of the string is also its size in UTF-8: the limit
    // less four, plus four spaces, is exactly the limit.
    copyFrom(terminal, fits);
    EXPECT_TRUE(watcher().process());

    copyFrom(terminal, u"x"_s + fits);
    EXPECT_FALSE(watcher().process());
    // The size is still one over the limit, so the padding is still there; a clean would have
    // taken the four spaces off.
    EXPECT_EQ(pasteboard.current().data(Pasteboard::plainText)->size(), ClipboardWatcher::largestText + 1);
}

// --- What is written ---------------------------------------------------------------------------

TEST_F(ClipboardWatcherTest, WritesOneCopyWithTheTextAndTheMarker)
{
    copyFrom(terminal, marginOutput, {{u"text/html"_s, "<pre>  first line</pre>"}, {u"image/png"_s, "png"}});
    ASSERT_TRUE(watcher().process());
    // The lists are compared in order, so this fixes the order of the types too. The HTML and the
    // picture of the copy are gone, because they would still carry the uncleaned version.
    EXPECT_EQ(pasteboard.current().types(), (QStringList{Pasteboard::plainText, ClipboardWatcher::markerType()}));
    // data() gives an optional, so this passes only if the marker is present with empty data; a
    // missing marker would compare unequal.
    EXPECT_EQ(pasteboard.current().data(ClipboardWatcher::markerType()), QByteArray());
    EXPECT_EQ(watcher().last()->appName, u"Terminal"_s);
}

TEST_F(ClipboardWatcherTest, ACleanedLinkIsAlsoOfferedAsALink)
{
    // The spaces in front and the newline behind must not keep the text from being recognised as a
    // link.
    copyFrom(browser, u"  "_s + trackedLink + u"\n"_s);
    ASSERT_TRUE(watcher().process());
    EXPECT_EQ(pasteboard.current().types(),
              (QStringList{Pasteboard::plainText, Pasteboard::uriList, ClipboardWatcher::markerType()}));
    // The link list ends its line with CRLF, as the text/uri-list format requires, while the plain
    // text has no line end.
    EXPECT_EQ(pasteboard.current().data(Pasteboard::uriList), QByteArray("https://example.com/page?id=3\r\n"));
}

TEST_F(ClipboardWatcherTest, FlattenedMarkdownKeepsTheRichTextOfTheAnswer)
{
    copyFrom(chatApp, markdown, {{u"text/html"_s, "<h1>Title</h1>"}, {u"text/rtf"_s, "{\\rtf1 Title}"}, {u"image/png"_s, "png"}});
    ASSERT_TRUE(watcher().process());
    // Unlike cleaned output, flattened markdown keeps the HTML and RTF with their original data,
    // so a paste into a rich text editor still gets the formatting. The picture is dropped.
    EXPECT_EQ(pasteboard.current().types(), (QStringList{Pasteboard::plainText, u"text/html"_s, u"text/rtf"_s,
                                                         ClipboardWatcher::markerType()}));
    EXPECT_EQ(pasteboard.current().data(u"text/html"_s), QByteArray("<h1>Title</h1>"));
}

TEST_F(ClipboardWatcherTest, AnAppWithoutANameIsCalledTerminal)
{
    pasteboard.copyText(marginOutput);
    // Set directly, because copyFrom() would give the app a name. Setting it after the copy is
    // fine here, since process() runs only afterwards.
    workspace.front = FrontApp{terminal, std::nullopt, std::nullopt};
    ASSERT_TRUE(watcher().process());
    EXPECT_EQ(watcher().last()->appName, u"Terminal"_s);
}

TEST_F(ClipboardWatcherTest, ANewerCopyArrivingWhileReadingIsNotOverwritten)
{
    // The app in front copies again while Pristo reads: the question about the front app is the
    // moment the clipboard changes under it.
    class RacingWorkspace final : public Workspace
    {
    public:
        // A local class cannot use the fixture's members without an object, so it gets its own
        // pointer. It must be set before process() asks for the front app, which dereferences it.
        FakePasteboard *pasteboard = nullptr;
        FrontApp frontApp() const override
        {
            // Changes the clipboard in the middle of process(). The method is const, but that
            // covers only the pointer, not the pasteboard it points to.
            pasteboard->copyText(u"newer copy"_s);
            return FrontApp{terminal, u"Terminal"_s, 1};
        }
        std::vector<std::shared_ptr<RunningProcess>> runningApplications(const QString &) const override { return {}; }
        bool reveal(const QStringList &) override { return false; }
    } racing;
    racing.pasteboard = &pasteboard;
    // A watcher of its own, because the fixture's is tied to the fake workspace. `racing` is
    // declared earlier and therefore outlives it.
    ClipboardWatcher watcher(pasteboard, racing, *store, platform.fakeClock(), platform.fakeScheduler());
    pasteboard.copyText(marginOutput);
    EXPECT_FALSE(watcher.process());
    EXPECT_EQ(clipboardText(), u"newer copy"_s);
}

// --- Without access to the clipboard of other apps ----------------------------------------------

TEST_F(ClipboardWatcherTest, WithoutAccessOnlyCopiesFromTerminalsAreRead)
{
    // Set before the first watcher() call, so the watcher meets a clipboard it may not read from
    // the moment it is built.
    pasteboard.reason = u"Reading the clipboard of other apps needs an X11 session (Xorg, or XWayland)."_s;
    EXPECT_EQ(watcher().access(), ClipboardWatcher::Access::Denied);
    EXPECT_EQ(watcher().accessProblem(), pasteboard.reason);

    copyFrom(browser, trackedLink);
    // Reset after the copy, so the check below counts only the reads made by process().
    pasteboard.reads = 0;
    EXPECT_FALSE(watcher().process());
    EXPECT_EQ(pasteboard.reads, 0) << "a copy from another app is not even read";

    copyFrom(terminal, marginOutput);
    EXPECT_TRUE(watcher().process());

    pasteboard.reason.clear();
    // Access is asked for again after the reason has been emptied; the same watcher must then go
    // from Denied to Allowed.
    watcher().refreshAccess();
    EXPECT_EQ(watcher().access(), ClipboardWatcher::Access::Allowed);
}

// --- Watching, pause ---------------------------------------------------------------------------

TEST_F(ClipboardWatcherTest, TheClipboardsAnnouncementsDriveItAndAnIdleWatcherWaitsForNothing)
{
    copyFrom(terminal, marginOutput);
    // Whatever is on the clipboard at this moment counts as already seen, which is why the
    // terminal copy above survives the ten seconds below.
    watcher().start();
    EXPECT_TRUE(watcher().isWatching());
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 0) << "no timer while nothing is copied";
    platform.fakeScheduler().advance(10.0);
    EXPECT_EQ(pasteboard.writes, 0) << "the copy made before watching began stays";

    copyFrom(terminal, paddedOutput);
    EXPECT_EQ(pasteboard.writes, 0) << "the copy is looked at from the event loop, not inside the announcement";
    // Advancing by nothing runs only what is already due, so the clean must have been queued
    // without a delay.
    platform.fakeScheduler().advance(0);
    EXPECT_EQ(clipboardText(), u"hello"_s);
    EXPECT_EQ(pasteboard.writes, 1);
    // Our own write is announced too, and is no new copy.
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(pasteboard.writes, 1);
    // Asked once, for the user's copy. The watcher's own write must be recognised before the front
    // app is looked up, or this would be 2.
    EXPECT_EQ(workspace.frontAppQuestions, 1);
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 0);

    watcher().stop();
    EXPECT_FALSE(watcher().isWatching());
    copyFrom(terminal, marginOutput);
    // After stop() an announced copy must not even queue work, so nothing can clean it later.
    EXPECT_EQ(platform.fakeScheduler().pendingCount(), 0);
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(clipboardText(), marginOutput);
}

TEST_F(ClipboardWatcherTest, WhereTheClipboardAnnouncesNothingItPollsFiveTimesASecond)
{
    // Switched off before start(), so the watcher has no announcements to rely on from the
    // beginning and has to look for changes itself.
    pasteboard.announcesChanges = false;
    copyFrom(terminal, marginOutput);
    watcher().start();
    EXPECT_TRUE(watcher().isWatching());
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(pasteboard.writes, 0) << "the copy made before watching began stays";

    copyFrom(terminal, paddedOutput);
    // A single interval has to be enough to find the copy and clean it.
    platform.fakeScheduler().advance(ClipboardWatcher::pollSeconds);
    EXPECT_EQ(clipboardText(), u"hello"_s);
    EXPECT_EQ(pasteboard.writes, 1);

    // Our own write is not a new copy.
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(pasteboard.writes, 1);
    EXPECT_EQ(workspace.frontAppQuestions, 1);

    watcher().stop();
    EXPECT_FALSE(watcher().isWatching());
    copyFrom(terminal, marginOutput);
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(clipboardText(), marginOutput);
}

TEST_F(ClipboardWatcherTest, ACopyMadeWhilePausedIsNeverCleanedLater)
{
    // Pausing does not stop the watching: start() is still called and the copy arrives while the
    // watcher runs.
    watcher().setPaused(true);
    EXPECT_EQ(store->value(u"Paused"_s), QJsonValue(true));
    watcher().start();
    copyFrom(terminal, marginOutput);
    platform.fakeScheduler().advance(0.4);
    // The front app is not asked about while paused, so the copy is passed over before any
    // judgement of it.
    EXPECT_EQ(workspace.frontAppQuestions, 0);

    // The copy is still on the clipboard when the pause ends. It must count as seen, or the next
    // second would clean a text the user copied while cleaning was off.
    watcher().setPaused(false);
    platform.fakeScheduler().advance(1.0);
    EXPECT_EQ(clipboardText(), marginOutput);
    EXPECT_EQ(pasteboard.writes, 0);
}

// --- Putting the original back -----------------------------------------------------------------

TEST_F(ClipboardWatcherTest, PutsBackEveryTypeOfTheOriginalOnce)
{
    // Started before the copy; the other way round, the copy would count as old and there would be
    // nothing to restore.
    watcher().start();
    copyFrom(chatApp, markdown, {{u"text/html"_s, "<h1>Title</h1>"}, {u"image/png"_s, "png"}, {u"application/x-app-private"_s, "p"}});
    // Taken before the scheduler advances, while the clipboard still holds the copy with all its
    // types.
    const PasteboardItem original = pasteboard.current();
    platform.fakeScheduler().advance(0.2);
    ASSERT_TRUE(watcher().last());
    EXPECT_TRUE(watcher().canRestore());

    // Created after the clean, so it counts only the signal of the restore.
    QSignalSpy changed(&watcher(), &ClipboardWatcher::changed);
    watcher().restoreOriginal();
    EXPECT_EQ(changed.count(), 1);
    PasteboardItem expected = original;
    // The restored copy is the original plus the empty marker, which tells the watcher not to
    // clean it again.
    expected.set(ClipboardWatcher::markerType(), {});
    EXPECT_EQ(pasteboard.current(), expected);
    EXPECT_TRUE(watcher().last()->restored);
    EXPECT_FALSE(watcher().canRestore());
    EXPECT_EQ(watcher().cleanedToday(), 1) << "putting back does not lower the count";

    // The restored copy is not cleaned again, and a second restore does nothing.
    platform.fakeScheduler().advance(1.0);
    watcher().restoreOriginal();
    // One write for the clean and one for the first restore; the second restore must add none.
    EXPECT_EQ(pasteboard.writes, 2);
    EXPECT_EQ(pasteboard.current(), expected);
}

TEST_F(ClipboardWatcherTest, ARestoredLinkIsOfferedAsALinkAgain)
{
    copyFrom(terminal, trackedLink);
    ASSERT_TRUE(watcher().process());
    watcher().restoreOriginal();
    EXPECT_EQ(pasteboard.current().data(Pasteboard::plainText), trackedLink.toUtf8());
    // The copy had plain text only, so the link list is added by the restore. It must hold the
    // full link including `utm_source`, not the cleaned one.
    EXPECT_EQ(pasteboard.current().data(Pasteboard::uriList), trackedLink.toUtf8() + "\r\n");
}

TEST_F(ClipboardWatcherTest, NothingIsPutBackOverANewerCopy)
{
    watcher().start();
    copyFrom(terminal, marginOutput);
    platform.fakeScheduler().advance(0.2);
    ASSERT_TRUE(watcher().canRestore());
    EXPECT_EQ(watcher().restoreNote(), QString());

    // The user copies an image somewhere: the watcher notices at its next poll.
    QSignalSpy changed(&watcher(), &ClipboardWatcher::changed);
    PasteboardItem picture;
    picture.set(u"image/png"_s, "png");
    pasteboard.copy(picture);
    // Lets the watcher notice the picture. Only then do canRestore() and the note change.
    platform.fakeScheduler().advance(0.2);
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(watcher().canRestore());
    EXPECT_EQ(watcher().restoreNote(), u"Something else was copied since, so there is nothing to put back."_s);

    watcher().restoreOriginal();
    EXPECT_EQ(pasteboard.current(), picture);
    // The record of the clean remains, but a refused restore must not mark it as restored.
    EXPECT_FALSE(watcher().last()->restored);
}

// --- Counting ----------------------------------------------------------------------------------

TEST_F(ClipboardWatcherTest, CountsTheDaysCleansAndStartsAgainOnANewDay)
{
    // One minute before midnight, so a small step of the clock moves into the next day.
    platform.fakeClock().set(QDateTime(QDate(2025, 3, 7), QTime(23, 59)));
    copyFrom(terminal, marginOutput);
    ASSERT_TRUE(watcher().process());
    copyFrom(terminal, paddedOutput);
    ASSERT_TRUE(watcher().process());
    EXPECT_EQ(watcher().cleanedToday(), 2);
    // Month and day are stored without leading zeros; a padded form would not match a day stored
    // earlier.
    EXPECT_EQ(store->value(u"CleanedCountDay"_s), QJsonValue(u"2025-3-7"_s));
    EXPECT_EQ(store->value(u"CleanedCount"_s), QJsonValue(2));
    EXPECT_EQ(watcher().stats().total(), 2);

    // After midnight the count stays until the first clean of the new day.
    platform.fakeClock().set(QDateTime(QDate(2025, 3, 8), QTime(0, 1)));
    EXPECT_EQ(watcher().cleanedToday(), 2);
    copyFrom(terminal, marginOutput);
    ASSERT_TRUE(watcher().process());
    EXPECT_EQ(watcher().cleanedToday(), 1);
    EXPECT_EQ(store->value(u"CleanedCountDay"_s), QJsonValue(u"2025-3-8"_s));
    // The statistics run on across days: two cleans before midnight and one after make 3, while
    // the day's count has started again at 1.
    EXPECT_EQ(watcher().stats().total(), 3);
}

// A running watcher keeps yesterday's count until its next clean, but one that is built later
// compares the stored day with the clock and starts from none.
TEST_F(ClipboardWatcherTest, ACountOfAnEarlierDayReadsAsNone)
{
    store->setValue(u"CleanedCountDay"_s, u"2025-3-4"_s);
    store->setValue(u"CleanedCount"_s, 9);
    EXPECT_EQ(watcher().cleanedToday(), 0);

    // Written with the watcher's own day format, so the stored day matches the clock. A second
    // watcher is needed because the first was built with the old day.
    store->setValue(u"CleanedCountDay"_s, ClipboardWatcher::dayString(platform.fakeClock().now()));
    ClipboardWatcher today(pasteboard, workspace, *store, platform.fakeClock(), platform.fakeScheduler());
    EXPECT_EQ(today.cleanedToday(), 9);
}

// --- Settings ----------------------------------------------------------------------------------

TEST_F(ClipboardWatcherTest, SettingsHaveTheirDefaultsAndAreStoredAtOnce)
{
    store->setValue(u"CleanLinks"_s, u"no"_s); // another type reads as the default
    EXPECT_FALSE(watcher().isPaused());
    EXPECT_TRUE(watcher().cleansInEditors());
    EXPECT_TRUE(watcher().rejoinsWrappedLines());
    EXPECT_TRUE(watcher().cleansLinks());
    EXPECT_TRUE(watcher().fixesCommands());
    EXPECT_TRUE(watcher().flattensMarkdown());
    EXPECT_FALSE(watcher().flattensInBrowsers());
    EXPECT_FALSE(watcher().replacesEmDashes());

    watcher().setFixesCommands(false);
    watcher().setReplacesEmDashes(true);
    EXPECT_EQ(store->value(u"FixCommands"_s), QJsonValue(false));
    EXPECT_EQ(store->value(u"ReplaceEmDashes"_s), QJsonValue(true));
    // A second watcher on the same store sees both changes, so the setters must have written them
    // through and not just kept them in the first object.
    ClipboardWatcher again(pasteboard, workspace, *store, platform.fakeClock(), platform.fakeScheduler());
    EXPECT_FALSE(again.fixesCommands());
    EXPECT_TRUE(again.replacesEmDashes());
}

TEST_F(ClipboardWatcherTest, RejoiningFollowsItsSwitch)
{
    // A paragraph broken at the terminal's width, padded by the terminal.
    const QString wrapped = pristoFixture("wrapped-paragraph.txt");
    copyFrom(terminal, wrapped);
    ASSERT_TRUE(watcher().process());
    // A copy of the string, since the second process() replaces the record it comes from.
    const QString joined = watcher().last()->text;
    watcher().setRejoinsWrappedLines(false);
    copyFrom(terminal, wrapped);
    ASSERT_TRUE(watcher().process());
    // With the switch off more line breaks survive. Comparing counts keeps the test independent of
    // the exact wording of the fixture.
    EXPECT_GT(watcher().last()->text.count(u'\n'), joined.count(u'\n'));
}

TEST_F(ClipboardWatcherTest, SaysWhenTheLastCleanHappened)
{
    copyFrom(terminal, marginOutput);
    ASSERT_TRUE(watcher().process());
    // 310 seconds, ten past the five minutes, so the answer does not hang on an exact boundary.
    platform.fakeClock().advance(5 * 60 + 10);
    // Read by name through Qt's property system, as QML would. A missing property would give an
    // empty string and fail the check.
    EXPECT_TRUE(watcher().property("lastWhen").toString().contains(u"5 minutes"_s)) << watcher().property("lastWhen").toString().toStdString();
    // Adds a full day to the five minutes, so the clean now lies 24 hours, 5 minutes and 10
    // seconds back.
    platform.fakeClock().advance(86400);
    EXPECT_EQ(watcher().property("lastWhen").toString(), u"yesterday"_s);
}

} // namespace
