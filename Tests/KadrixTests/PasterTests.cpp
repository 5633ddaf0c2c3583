/*
 * Checks what the paster does to the clipboard, the typed paste key and the keeper's pipe, and in
 * which order. A paste reads the picture, gives the user's copy to the keeper if one runs, writes
 * the picture, types the paste key once the shortcut is up, and puts the user's copy back after
 * the restore delay. The fakes share one clock that moves through scheduler.advance(), so a test
 * can stop just before and just after each delay. Most cases read the picture inside paste(); the
 * reading cases run the read by hand, to act while it is under way.
 */
#include "FakeClock.h"
#include "FakeKeyEvents.h"
#include "FakePasteboard.h"
#include "FakeProcesses.h"
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "FakeWorkspace.h"
#include "KeeperLink.h"
#include "KeeperProtocol.h"
#include "Paster.h"
#include "QtPrinters.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Outcome = Paster::Outcome;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The paster over fakes, with real picture files in a scratch folder.
class PasterTest : public ::testing::Test
{
protected:
    // The user's copy has text and HTML, and the tests compare the whole item with this snapshot,
    // so a restore that lost one of the types would show.
    PasterTest()
    {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(QColor(20, 120, 200));
        png = dir.filePath(u"Screenshot from 2026-03-05 12-00-00.PNG"_s);
        jpeg = dir.filePath(u"shot.jpg"_s);
        image.save(png, "PNG");
        image.save(jpeg, "JPEG");
        workspace.front = FrontApp{u"org.mozilla.firefox"_s, u"Firefox"_s, 10};
        pasteboard.copyText(u"the user's copy"_s, {{u"text/html"_s, "<b>the user's copy</b>"}});
        before = pasteboard.current();
    }

    QString text() const
    {
        const auto bytes = pasteboard.current().data(Pasteboard::plainText);
        return bytes ? QString::fromUtf8(*bytes) : QString();
    }
    QByteArray clipboardPng() const { return pasteboard.current().data(Paster::pngType).value_or(QByteArray()); }
    // From the paste to the typed paste: the keys are up, so 30 ms.
    void untilPosted() { scheduler.advance(Paster::postDelay); }

    QTemporaryDir dir;
    QString png;
    QString jpeg;
    // The paster and the keeper link are built on these fakes and declared after them, so they are
    // destroyed first. The order matters: a paster destroyed with a restore pending still writes
    // to the pasteboard.
    FakePasteboard pasteboard;
    FakeKeyEvents keys;
    FakeWorkspace workspace;
    FakeSettingsStore store;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    // Not started unless a test starts it: then every paste goes on at once, as without one.
    FakeProcesses processes;
    KeeperLink keeper{processes, u"/opt/quillo/kadrix-keeper"_s};
    // Read inline: each paste is written before paste() returns, as the cases below expect.
    Paster paster{pasteboard, keys, workspace, store, clock, scheduler, Paster::defaultRestoreDelay, &keeper,
                  Worker::Mode::Inline};
    PasteboardItem before;
};

// The restore delay counts from the typed paste, not from the write: the picture is still there
// 0.49 s after the key, and the user's copy is back at 0.51 s.
TEST_F(PasterTest, PasteWritesPictureAndFileThenPutsTheCopyBack)
{
    EXPECT_EQ(paster.paste(png), Outcome::Pasted);
    EXPECT_EQ(pasteboard.current().types(), (QStringList{u"image/png"_s, u"text/uri-list"_s}));
    EXPECT_EQ(clipboardPng(), fileBytes(png)); // byte for byte
    EXPECT_EQ(pasteboard.current().data(Pasteboard::uriList), QUrl::fromLocalFile(png).toEncoded());
    EXPECT_EQ(keys.postedPastes, 0);

    untilPosted();
    EXPECT_EQ(keys.postedPastes, 1);
    scheduler.advance(0.49);
    EXPECT_EQ(clipboardPng(), fileBytes(png));
    scheduler.advance(0.02);
    EXPECT_EQ(pasteboard.current(), before);
    EXPECT_EQ(paster.stats()->count(1), 1);
    EXPECT_FALSE(paster.notice().has_value()); // a paste that worked says nothing
}

TEST_F(PasterTest, TerminalGetsTheEscapedPathAsText)
{
    workspace.front = FrontApp{u"org.gnome.Terminal"_s, u"Terminal"_s, 11};
    paster.paste(png);
    // The text is added to the picture and the file, it doesn't replace them.
    EXPECT_EQ(pasteboard.current().types(), (QStringList{u"image/png"_s, u"text/uri-list"_s, Pasteboard::plainText}));
    EXPECT_EQ(text(), Paster::shellEscaped(png));
    EXPECT_TRUE(text().contains(u"Screenshot\\ from\\ 2026-03-05\\ 12-00-00.PNG"_s));
}

TEST_F(PasterTest, EditorGetsNoText)
{
    workspace.front = FrontApp{u"code"_s, u"Code"_s, 12};
    paster.paste(png);
    EXPECT_FALSE(pasteboard.current().has(Pasteboard::plainText));
}

// A modifier that belongs to the gesture need not be let go: Ctrl is in neither list, and Shift
// drops out of the list for Ctrl+Shift+V. With no known app in front the gesture is Ctrl+V.
TEST_F(PasterTest, GestureFollowsTheAppInFront)
{
    EXPECT_EQ(Paster::gestureFor(u"org.gnome.Terminal"_s), KeyEvents::PasteGesture::ControlShiftV);
    EXPECT_EQ(Paster::gestureFor(u"xterm"_s), KeyEvents::PasteGesture::ControlShiftV);
    EXPECT_EQ(Paster::gestureFor(u"org.mozilla.firefox"_s), KeyEvents::PasteGesture::ControlV);
    EXPECT_EQ(Paster::gestureFor(std::nullopt), KeyEvents::PasteGesture::ControlV);
    EXPECT_EQ(Paster::modifiersToRelease(KeyEvents::PasteGesture::ControlV),
              Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(Paster::modifiersToRelease(KeyEvents::PasteGesture::ControlShiftV), Qt::AltModifier | Qt::MetaModifier);
}

// The format is detected from the bytes, as the buffer has no file name to go by. Format and size
// are compared with the source, but not the pixels, since JPEG doesn't keep them exactly.
TEST_F(PasterTest, JpegIsReencodedAsPng)
{
    paster.paste(jpeg);
    QBuffer buffer;
    buffer.setData(clipboardPng());
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.read().size(), QSize(64, 40));
}

TEST_F(PasterTest, UnreadablePictureFailsAndLeavesTheClipboard)
{
    const QString broken = dir.filePath(u"broken.png"_s);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close(); // empty: neither bytes nor a picture
    EXPECT_EQ(paster.paste(broken), Outcome::Failed);
    EXPECT_EQ(paster.notice(), u"Couldn't read broken.png."_s);
    EXPECT_EQ(pasteboard.current(), before);
    // Comparing the content alone would miss a write that was undone again. The counter is 0
    // although the fixture called copyText(), so it leaves the user's copies out.
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_EQ(paster.stats()->count(1), 0);
}

TEST_F(PasterTest, MissingFileFails)
{
    EXPECT_EQ(paster.paste(dir.filePath(u"gone.png"_s)), Outcome::Failed);
    // A file that is gone has its own notice, apart from the one for a file that is there but
    // can't be read.
    EXPECT_EQ(paster.notice(), u"gone.png is no longer on this computer."_s);
    EXPECT_EQ(pasteboard.writes, 0);
}

// No key is typed here, so the user still has to press Ctrl+V. A restore would take the picture
// away before that; 5 s is far beyond the restore delay.
TEST_F(PasterTest, WithoutX11ItOnlyCopies)
{
    keys.reason = u"Needs an X11 session"_s;
    EXPECT_EQ(paster.paste(png), Outcome::Copied);
    EXPECT_FALSE(paster.accessibilityGranted());
    EXPECT_TRUE(paster.notice()->contains(u"Press Ctrl+V to paste it."_s));
    EXPECT_EQ(clipboardPng(), fileBytes(png));
    scheduler.advance(5.0);
    EXPECT_EQ(keys.postedPastes, 0);
    EXPECT_EQ(clipboardPng(), fileBytes(png)); // no restore
    EXPECT_EQ(paster.stats()->count(1), 1);
}

// The terminal in front makes no difference to copy(): the escaped path is added by paste(), which
// knows where its key will go.
TEST_F(PasterTest, CopyWritesNoTextAndTellsHowToPaste)
{
    workspace.front = FrontApp{u"org.gnome.Terminal"_s, u"Terminal"_s, 11};
    EXPECT_EQ(paster.copy(png, std::nullopt, Outcome::Copied), Outcome::Copied);
    EXPECT_EQ(pasteboard.current().types(), (QStringList{u"image/png"_s, u"text/uri-list"_s}));
    EXPECT_EQ(paster.notice(), u"Copied Screenshot from 2026-03-05 12-00-00.PNG. Press Ctrl+V to paste it."_s);
    EXPECT_EQ(paster.stats()->count(1), 1);
    EXPECT_EQ(keys.postedPastes, 0);
}

// The first notice would end at 6.0 s, the second, shown at 4.0 s, at 10.0 s. It is still there at
// 9.9 s, so the first one's timer must not clear it, and it is gone at 10.1 s.
TEST_F(PasterTest, NoticeStaysSixSecondsFromItsOwnShowing)
{
    paster.copy(png, u"first"_s, Outcome::Copied);
    scheduler.advance(4.0);
    paster.copy(png, u"second"_s, Outcome::Copied);
    scheduler.advance(5.9);
    EXPECT_EQ(paster.notice(), u"second"_s);
    scheduler.advance(0.2);
    EXPECT_FALSE(paster.notice().has_value());
}

// An empty clipboard is a state to restore like any other; treating it as nothing saved would
// leave the picture there.
TEST_F(PasterTest, EmptyClipboardIsEmptyAgainAfterTheRestore)
{
    pasteboard.copy(PasteboardItem{});
    paster.paste(png);
    scheduler.advance(1.0);
    EXPECT_TRUE(pasteboard.current().entries.isEmpty());
}

// The user copies 0.2 s after the typed paste, before the restore is due at 0.5 s. The restore
// must see that the clipboard no longer holds our picture and leave it alone.
TEST_F(PasterTest, NewerCopyIsNotOverwritten)
{
    paster.paste(png);
    untilPosted();
    scheduler.advance(0.2);
    pasteboard.copyText(u"copied meanwhile"_s);
    scheduler.advance(1.0);
    EXPECT_EQ(text(), u"copied meanwhile"_s);
}

// Counted from the first paste, its restore is due at 0.53 s. The second paste comes at 0.23 s, is
// typed at 0.26 s and moves the restore to 0.76 s: not yet done at 0.56 s, done at 0.81 s. The
// second paste finds our first picture on the clipboard and must not save that as the user's copy.
TEST_F(PasterTest, TwoQuickPastesBringTheUsersCopyBack)
{
    paster.paste(png);
    untilPosted();
    scheduler.advance(0.2);
    paster.paste(jpeg);
    untilPosted();
    EXPECT_EQ(keys.postedPastes, 2);
    scheduler.advance(0.3); // the first paste's restore would have run here
    EXPECT_NE(pasteboard.current(), before);
    scheduler.advance(0.25);
    EXPECT_EQ(pasteboard.current(), before);
    EXPECT_FALSE(paster.hasPendingRestore());
}

// Neither paste replaces the other: both wait for the keys and both are typed. The copy saved by
// the first one is the one that comes back.
TEST_F(PasterTest, SecondPasteWhileTheFirstWaitsForKeys)
{
    keys.heldModifiers = Qt::MetaModifier;
    paster.paste(png);
    paster.paste(jpeg);
    keys.heldModifiers = {};
    scheduler.advance(0.1);
    EXPECT_EQ(keys.postedPastes, 2);
    scheduler.advance(0.6);
    EXPECT_EQ(pasteboard.current(), before);
}

// The keeper meant here is another program that takes over the clipboard; the fixture's keeper
// link isn't started. A restore that went by the change counter alone would mistake this for a new
// copy of the user's and leave the picture there.
TEST_F(PasterTest, ClipboardKeeperWithTheSameContentStillGetsTheRestore)
{
    paster.paste(png);
    untilPosted();
    pasteboard.copy(pasteboard.current()); // a keeper takes the copy over: the counter moves
    scheduler.advance(0.6);
    EXPECT_EQ(pasteboard.current(), before);
}

// The waiting key must be cancelled along with the restore. Typed later, it would paste the user's
// old copy into the app in front.
TEST_F(PasterTest, RestoreNowPutsTheCopyBackAndTypesNothingMore)
{
    keys.heldModifiers = Qt::MetaModifier;
    paster.paste(png);
    paster.restoreNow();
    EXPECT_EQ(pasteboard.current(), before);
    keys.heldModifiers = {};
    scheduler.advance(2.0);
    EXPECT_EQ(keys.postedPastes, 0);
    EXPECT_EQ(pasteboard.current(), before);
}

// The inner scope ends 0.5 s too early for the timed restore, so the destructor has to do it. The
// fixture's own paster shares the fakes but stays idle.
TEST_F(PasterTest, DestroyingWithARestorePendingRestores)
{
    {
        Paster local(pasteboard, keys, workspace, store, clock, scheduler, Paster::defaultRestoreDelay, nullptr,
                     Worker::Mode::Inline);
        local.paste(png);
        untilPosted();
        ASSERT_EQ(keys.postedPastes, 1);
    }
    EXPECT_EQ(pasteboard.current(), before);
}

// The clipboard holds the same bytes as after the paste, so comparing the content can't tell the
// two apart. copy() itself has to call off the pending restore.
TEST_F(PasterTest, CopyDuringAPendingRestoreIsKept)
{
    paster.paste(png);
    untilPosted();
    paster.copy(png, std::nullopt, Outcome::Copied); // the same picture, asked for by the user
    scheduler.advance(1.0);
    EXPECT_EQ(clipboardPng(), fileBytes(png));
}

// The letter key is waited for as well as the modifiers: with either still down the typed paste
// could arrive as another shortcut.
TEST_F(PasterTest, ReleaseWaitPollsUntilTheShortcutIsUp)
{
    keys.heldModifiers = Qt::MetaModifier;
    keys.heldKeys.insert(Qt::Key_V);
    paster.paste(png);
    scheduler.advance(0.3);
    EXPECT_EQ(keys.postedPastes, 0);
    keys.heldModifiers = {};
    scheduler.advance(0.1);
    EXPECT_EQ(keys.postedPastes, 0); // V still down
    keys.heldKeys.clear();
    // Seen up at the next poll, within 15 ms; typed 30 ms after that.
    scheduler.advance(0.029);
    // 29 ms is less than the 30 ms post delay alone, wherever the next poll falls. The 17 ms that
    // follow make 46 ms, just past the longest wait of 15 + 30.
    EXPECT_EQ(keys.postedPastes, 0);
    scheduler.advance(0.017);
    EXPECT_EQ(keys.postedPastes, 1);
}

// Ctrl is part of the paste key itself, so holding it delays nothing.
TEST_F(PasterTest, ControlOfTheGestureIsNotWaitedFor)
{
    keys.heldModifiers = Qt::ControlModifier;
    paster.paste(png);
    untilPosted();
    EXPECT_EQ(keys.postedPastes, 1);
}

// Alt is never let go. The wait lasts a full second, then the paste is typed within one more poll
// of 15 ms and the 30 ms post delay; the last millisecond is margin.
TEST_F(PasterTest, KeysHeldPastTheDeadlinePasteAnyway)
{
    keys.heldModifiers = Qt::AltModifier;
    paster.paste(png);
    scheduler.advance(1.0);
    EXPECT_EQ(keys.postedPastes, 0);
    scheduler.advance(0.015 + 0.031);
    EXPECT_EQ(keys.postedPastes, 1);
}

// The picture read on demand: the test sees the paster while the read is under way.
class PasterReadingTest : public PasterTest
{
protected:
    // Works beside the fixture's idle paster on the same fakes. A read runs when the test calls
    // runPending(), and with no keeper the write follows at once.
    Paster reading{pasteboard, keys, workspace, store, clock, scheduler, Paster::defaultRestoreDelay, nullptr,
                   Worker::Mode::OnDemand};
};

TEST_F(PasterReadingTest, NothingIsWrittenOrTypedUntilThePictureIsBack)
{
    EXPECT_EQ(reading.paste(png), Outcome::Reading);
    // Keys up and time going by: no paste is typed over the user's own clipboard meanwhile.
    scheduler.advance(0.5);
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_EQ(keys.postedPastes, 0);
    EXPECT_EQ(reading.stats()->count(1), 0);
    EXPECT_EQ(reading.readsUnderWay(), 1);

    EXPECT_EQ(reading.reader().runPending(), 1);
    EXPECT_EQ(reading.readsUnderWay(), 0);
    EXPECT_EQ(clipboardPng(), fileBytes(png));
    untilPosted();
    EXPECT_EQ(keys.postedPastes, 1);
    scheduler.advance(0.5);
    EXPECT_EQ(pasteboard.current(), before);
    EXPECT_EQ(reading.stats()->count(1), 1);
}

// The user's copy has to be saved at the moment of writing. Saved when the paste was asked for, it
// would be the older one.
TEST_F(PasterReadingTest, CopyMadeWhileReadingIsWhatComesBack)
{
    reading.paste(png);
    pasteboard.copyText(u"copied while the picture was read"_s);
    const PasteboardItem copied = pasteboard.current();
    reading.reader().runPending();
    EXPECT_EQ(clipboardPng(), fileBytes(png));
    untilPosted();
    scheduler.advance(0.5);
    EXPECT_EQ(pasteboard.current(), copied);
}

TEST_F(PasterReadingTest, SecondPasteWhileTheFirstIsReadFollowsIt)
{
    // Each asked-for paste goes in, in the order asked, and the user's copy comes back once.
    EXPECT_EQ(reading.paste(png), Outcome::Reading);
    EXPECT_EQ(reading.paste(jpeg), Outcome::Reading);
    std::vector<QByteArray> written;
    // Both pictures are written within one runPending(), so looking at the clipboard afterwards
    // would show the second alone. The watcher notes each write as it happens.
    auto watch = pasteboard.watchChanges([&] { written.push_back(clipboardPng()); });
    EXPECT_EQ(reading.reader().runPending(), 2);
    // Stopped here, as the restore further down changes the clipboard too and is not one of the
    // pastes.
    watch.reset();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], fileBytes(png));
    EXPECT_EQ(written[1], *Paster::pngData(jpeg));
    untilPosted();
    EXPECT_EQ(keys.postedPastes, 2);
    scheduler.advance(0.5);
    EXPECT_EQ(pasteboard.current(), before);
    EXPECT_EQ(reading.stats()->count(1), 2);
}

// Both a paste and a copy are under way. After restoreNow() their reads no longer count, and a
// picture that still comes back must be ignored, with no write, no key and no notice.
TEST_F(PasterReadingTest, StopWhileReadingPastesNothing)
{
    reading.paste(png);
    reading.copy(jpeg, std::nullopt, Outcome::Copied);
    reading.restoreNow();
    EXPECT_EQ(reading.readsUnderWay(), 0);
    reading.reader().runPending();
    scheduler.advance(2.0);
    EXPECT_EQ(pasteboard.current(), before);
    EXPECT_EQ(keys.postedPastes, 0);
    EXPECT_FALSE(reading.notice().has_value());
}

// The file is there and has bytes, so the failure shows when they are decoded. paste() has
// returned Reading by then, and the notice is what reports it.
TEST_F(PasterReadingTest, UnreadablePictureIsReportedWhenTheReadEnds)
{
    const QString broken = dir.filePath(u"broken.jpg"_s);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_EQ(reading.paste(broken), Outcome::Reading);
    EXPECT_FALSE(reading.notice().has_value());
    reading.reader().runPending();
    EXPECT_EQ(reading.notice(), u"Couldn't read broken.jpg."_s);
    EXPECT_EQ(pasteboard.writes, 0);
}

// With the default arguments the read doesn't run inside paste(). The paster is destroyed while
// its picture may still be on the way, and processing the events afterwards gives a late result
// its chance to arrive: it must not reach the clipboard.
TEST_F(PasterTest, PasterGoneBeforeItsThreadReadThePicture)
{
    {
        Paster threaded(pasteboard, keys, workspace, store, clock, scheduler);
        EXPECT_EQ(threaded.paste(png), Outcome::Reading);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_EQ(pasteboard.current(), before);
}

struct EscapeCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    QString path;
    QString escaped;
};

class ShellEscaping : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(ShellEscaping, Escapes)
{
    EXPECT_EQ(Paster::shellEscaped(GetParam().path), GetParam().escaped);
}

// Two forms are expected. Without control characters, a backslash goes before each character
// special to the shell. With one, the whole path goes into $'...', because a backslash before a
// newline would make the shell drop both; spaces stay bare there, while quotes and backslashes are
// still escaped. Other control characters are written byte by byte in UTF-8: U+0085 becomes
// \xc2\x85. A space followed by a combining mark is still escaped, though the two may show as one
// character.
INSTANTIATE_TEST_SUITE_P(
    Table, ShellEscaping,
    ::testing::Values(
        EscapeCase{"spaces", u"/home/me/Pictures/Screenshot 2024-05-01 at 10.00.00.png"_s,
                   u"/home/me/Pictures/Screenshot\\ 2024-05-01\\ at\\ 10.00.00.png"_s},
        EscapeCase{"quotes", u"/a/it's \"x\".png"_s, u"/a/it\\'s\\ \\\"x\\\".png"_s},
        EscapeCase{"bang_and_friends", u"/a/(1)&!.png"_s, u"/a/\\(1\\)\\&\\!.png"_s},
        EscapeCase{"every_special", u" \\'\"()[]{}&;|<>$`!*?#~^"_s,
                   u"\\ \\\\\\'\\\"\\(\\)\\[\\]\\{\\}\\&\\;\\|\\<\\>\\$\\`\\!\\*\\?\\#\\~\\^"_s},
        EscapeCase{"left_alone", u"/a/50%=b,c:d-é.png"_s, u"/a/50%=b,c:d-é.png"_s},
        EscapeCase{"empty", u""_s, u""_s},
        EscapeCase{"newline", u"/a/x\nrm -rf ~.png"_s, u"$'/a/x\\nrm -rf ~.png'"_s},
        EscapeCase{"tab", u"/a/x\ty.png"_s, u"$'/a/x\\ty.png'"_s},
        EscapeCase{"escape_character", u"/a/\x1b[31mred.png"_s, u"$'/a/\\x1b[31mred.png'"_s},
        EscapeCase{"quote_and_backslash_with_control", u"/a/it's\\\n.png"_s, u"$'/a/it\\'s\\\\\\n.png'"_s},
        EscapeCase{"delete_and_c1", u"/a/\x7f\u0085.png"_s, u"$'/a/\\x7f\\xc2\\x85.png'"_s},
        EscapeCase{"space_before_combining_mark", u"/a/x \u0301y.png"_s, u"/a/x\\ \u0301y.png"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// What the keeper was told, in order.
std::vector<KeeperProtocol::Message> told(const FakeProcessInput::State &input)
{
    // Reads everything received since the keeper's start on each call, so index 1 is the second
    // message ever sent to it, not the second since the last call.
    KeeperProtocol::Reader reader;
    reader.append(input.received);
    std::vector<KeeperProtocol::Message> messages;
    while (auto message = reader.next())
        messages.push_back(*message);
    // ASSERT can't be used in a function that returns a value.
    EXPECT_FALSE(reader.damaged());
    return messages;
}

using Kind = KeeperProtocol::Message::Kind;

// The order is what protects the user's copy: if Kadrix dies right after its write, the keeper
// must already have the copy. Here the pipe is held back to stop the paste between the two steps.
TEST_F(PasterTest, KeeperHasTheCopyBeforeOurWriteAndDropsItAfterTheRestore)
{
    keeper.start();
    ASSERT_EQ(processes.started.size(), 1u);
    EXPECT_EQ(processes.started[0].program, u"/opt/quillo/kadrix-keeper"_s);
    FakeProcessInput::State &input = *processes.inputs[0];
    input.holdsBack = true;

    EXPECT_EQ(paster.paste(png), Outcome::Pasted);
    // Not yet in the keeper's pipe: the user's copy is still on the clipboard.
    EXPECT_EQ(pasteboard.current(), before);
    ASSERT_EQ(told(input).size(), 1u);
    EXPECT_EQ(told(input)[0].kind, Kind::Hold);
    EXPECT_EQ(told(input)[0].saved, before);
    // The digest is taken over the PNG bytes we are about to write, which lets our picture be told
    // from a copy made later.
    EXPECT_EQ(told(input)[0].ourDigest, KeeperProtocol::digest(fileBytes(png)));

    // The message is now through, and the paste goes on by itself to the write.
    FakeProcessInput::release(input);
    EXPECT_EQ(clipboardPng(), fileBytes(png));
    untilPosted();
    EXPECT_EQ(keys.postedPastes, 1);
    scheduler.advance(0.51);
    EXPECT_EQ(pasteboard.current(), before);
    ASSERT_EQ(told(input).size(), 2u);
    EXPECT_EQ(told(input)[1].kind, Kind::Drop);
}

// The message gets through after the stop, and its completion must not bring the paste back to
// life. The keeper has the copy by then, so it has to be told to drop it.
TEST_F(PasterTest, StopWhileTheKeeperTakesTheCopyPastesNothing)
{
    keeper.start();
    processes.inputs[0]->holdsBack = true;
    paster.paste(png);
    paster.restoreNow();
    FakeProcessInput::release(*processes.inputs[0]);
    scheduler.advance(2.0);
    EXPECT_EQ(pasteboard.current(), before);
    EXPECT_EQ(keys.postedPastes, 0);
    EXPECT_EQ(told(*processes.inputs[0]).back().kind, Kind::Drop);
}

// At the second paste the clipboard holds our first picture, yet the keeper must get the user's
// copy again, with the digest of the new picture. Two messages in all also means no Drop was sent
// in between, which would leave the copy unprotected for a moment.
TEST_F(PasterTest, KeeperGetsTheUsersCopyAgainOnAQuickSecondPaste)
{
    keeper.start();
    paster.paste(png);
    untilPosted();
    paster.paste(jpeg);
    const auto messages = told(*processes.inputs[0]);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].kind, Kind::Hold);
    EXPECT_EQ(messages[1].saved, before);
    EXPECT_NE(messages[1].ourDigest, messages[0].ourDigest);
}

// What the user copies replaces what was there before, so the older copy must not come back from
// the keeper either.
TEST_F(PasterTest, UsersOwnCopyDropsTheHeldCopy)
{
    keeper.start();
    paster.paste(png);
    paster.copyFile(jpeg);
    EXPECT_EQ(told(*processes.inputs[0]).back().kind, Kind::Drop);
}

// This keeper still looks alive when the paste begins and ends on the message itself. The new one
// has to get the same Hold before the picture is written.
TEST_F(PasterTest, KeeperThatEndsAsWeWriteIsStartedOnceMoreBeforeTheClipboardIsTouched)
{
    keeper.start();
    processes.inputs[0]->endsOnWrite = true;
    paster.paste(png);
    ASSERT_EQ(processes.inputs.size(), 2u);
    const auto messages = told(*processes.inputs[1]);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, Kind::Hold);
    EXPECT_EQ(messages[0].saved, before);
    EXPECT_EQ(clipboardPng(), fileBytes(png));
}

// Here the pipe is already closed when the paste begins. In the second half no new keeper can be
// started, and the paste must still go through without one.
TEST_F(PasterTest, EndedKeeperIsStartedAgainElsePastesGoOnWithout)
{
    keeper.start();
    processes.inputs[0]->open = false; // it crashed
    paster.paste(png);
    ASSERT_EQ(processes.inputs.size(), 2u);
    EXPECT_EQ(told(*processes.inputs[1]).size(), 1u);
    EXPECT_EQ(clipboardPng(), fileBytes(png));

    processes.inputs[1]->open = false;
    processes.works = false;
    paster.paste(jpeg);
    EXPECT_FALSE(keeper.isRunning());
    EXPECT_TRUE(clipboardPng().startsWith("\x89PNG"));
    untilPosted();
    // The clock hasn't moved since the first paste, so both keys are typed in this one step.
    EXPECT_EQ(keys.postedPastes, 2);
}

} // namespace
