/*
 * Checks what becomes of the user's copy while Kadrix's screenshot is on the clipboard. Messages
 * built by KeeperProtocol go into a keeper over a fake pasteboard, and finish() then restores the
 * copy, empties the clipboard or leaves it alone, and says which. A table covers the endings; the
 * other tests cover a dropped copy, a stream cut at arbitrary places and damaged input.
 */
#include "ClipboardKeeper.h"
#include "FakePasteboard.h"
#include "KeeperProtocol.h"
#include "Paster.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Ending = ClipboardKeeper::Ending;

namespace {

// Two formats, so that a restore that brought back only the plain text would fail the comparison.
PasteboardItem userCopy()
{
    PasteboardItem item;
    item.set(Pasteboard::plainText, "the user's copy");
    item.set(u"text/html"_s, "<b>the user's copy</b>");
    return item;
}

const QByteArray ourPng = QByteArray("\x89PNG our screenshot", 19);

// What the clipboard holds when Kadrix's input ends.
enum class Then { Empty, Ours, OursRespelled, UsersNewer };

// One row of the table: whether there was a copy to save, what the clipboard holds at the end, and
// the outcome expected.
struct EndingCase
{
    const char *name;
    bool userHadCopy;
    Then clipboard;
    Ending ending;
    bool userCopyBack; // else the clipboard is as it was at the end (or empty)
};

class KeeperEnding : public ::testing::TestWithParam<EndingCase>
{
};

TEST_P(KeeperEnding, PutsTheCopyBackOnlyOverUsOrNothing)
{
    const EndingCase &c = GetParam();
    FakePasteboard pasteboard;
    ClipboardKeeper keeper(pasteboard);
    // Without a user copy an empty item is sent. The keeper still counts as holding, because it
    // then has our picture to clear away.
    const PasteboardItem saved = c.userHadCopy ? userCopy() : PasteboardItem{};
    keeper.read(KeeperProtocol::hold(saved, ourPng));
    ASSERT_TRUE(keeper.isHolding());

    PasteboardItem atEnd;
    if (c.clipboard == Then::Ours || c.clipboard == Then::OursRespelled)
        atEnd.set(Paster::pngType, ourPng);
    // The added format makes the item differ from what Kadrix wrote, yet it must still be
    // recognised as ours, so comparing whole items would not do.
    if (c.clipboard == Then::OursRespelled) // a clipboard manager's copy of ours
        atEnd.set(Pasteboard::uriList, "file:///tmp/shot.png\r\n");
    if (c.clipboard == Then::UsersNewer)
        atEnd.set(Pasteboard::plainText, "copied since");
    // Comes after the hold and before finish(), which has to judge the clipboard as it is at the
    // end, not as it was when the copy was saved.
    pasteboard.copy(atEnd);

    EXPECT_EQ(keeper.finish(), c.ending);
    // Restored expects the saved item, Emptied an empty one, and LeftNewer exactly what was put
    // there last.
    EXPECT_EQ(pasteboard.current(), c.userCopyBack ? saved : (c.ending == Ending::Emptied ? PasteboardItem{} : atEnd));
    EXPECT_FALSE(keeper.isHolding());
}

// The row names become part of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KeeperEnding,
    ::testing::Values(EndingCase{"copy_left_with_kadrix", true, Then::Empty, Ending::Restored, true},
                      EndingCase{"ours_kept_by_a_manager", true, Then::Ours, Ending::Restored, true},
                      EndingCase{"ours_respelled_by_a_manager", true, Then::OursRespelled, Ending::Restored, true},
                      EndingCase{"newer_copy_stays", true, Then::UsersNewer, Ending::LeftNewer, false},
                      EndingCase{"empty_before_and_ours_now", false, Then::Ours, Ending::Emptied, false},
                      EndingCase{"empty_before_and_after", false, Then::Empty, Ending::Emptied, false},
                      EndingCase{"empty_before_newer_copy_stays", false, Then::UsersNewer, Ending::LeftNewer, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClipboardKeeper, DropLeavesTheClipboardAlone)
{
    FakePasteboard pasteboard;
    ClipboardKeeper keeper(pasteboard);
    keeper.read(KeeperProtocol::hold(userCopy(), ourPng) + KeeperProtocol::drop());
    EXPECT_FALSE(keeper.isHolding());
    // Counted after the drop, so the comparison below shows that finish() itself writes nothing,
    // not even the same content again.
    const qint64 writes = pasteboard.writes;
    EXPECT_EQ(keeper.finish(), Ending::NothingHeld);
    EXPECT_EQ(pasteboard.writes, writes);
}

TEST(ClipboardKeeper, MessagesArriveInAnyPieces)
{
    PasteboardItem big = userCopy();
    // Larger than the biggest piece below, so this body spans several appends at every piece size;
    // with pieces of one byte the headers are split too.
    big.set(u"image/png"_s, QByteArray(300000, '\x7f'));
    const QByteArray stream = KeeperProtocol::hold(big, ourPng) + KeeperProtocol::drop() + KeeperProtocol::hold(big, "second");
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(65536)}) {
        KeeperProtocol::Reader reader;
        std::vector<KeeperProtocol::Message> messages;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.append(stream.mid(at, piece));
            // One piece can complete more than one message, such as the end of a hold and the
            // short drop behind it, so the reader is emptied after each append.
            while (auto message = reader.next())
                messages.push_back(*message);
        }
        ASSERT_EQ(messages.size(), 3u) << piece;
        EXPECT_EQ(messages[0].saved, big);
        EXPECT_EQ(messages[0].ourDigest, KeeperProtocol::digest(ourPng));
        EXPECT_EQ(messages[1].kind, KeeperProtocol::Message::Kind::Drop);
        EXPECT_EQ(messages[2].ourDigest, KeeperProtocol::digest("second"));
        EXPECT_FALSE(reader.damaged());
    }
}

TEST(ClipboardKeeper, DamagedInputDropsTheCopy)
{
    const QByteArray hold = KeeperProtocol::hold(userCopy(), ourPng);
    QByteArray shortBody = hold;
    shortBody[8] = char(shortBody[8] - 3); // the length no longer matches the body
    // Lengths are given explicitly because these arrays contain zero bytes, at which a plain C
    // string would end.
    for (const QByteArray &damage : {QByteArray("X\0\0\0\0\0\0\0\0", 9), shortBody + KeeperProtocol::drop(),
                                     QByteArray("D\0\0\0\0\0\0\0\1x", 10)}) {
        FakePasteboard pasteboard;
        ClipboardKeeper keeper(pasteboard);
        // A good hold comes first, so there is a copy for the damage to discard.
        keeper.read(hold);
        keeper.read(damage);
        keeper.read(hold); // nothing after the damage counts
        EXPECT_FALSE(keeper.isHolding());
        EXPECT_EQ(keeper.finish(), Ending::NothingHeld);
        // The fake starts empty and must stay so: a copy from a damaged stream is not put back.
        EXPECT_TRUE(pasteboard.current().entries.isEmpty());
    }
}

} // namespace
