/*
 * The panel's wording is checked as plain functions from values to text: counts, activity lines,
 * blocker boxes, folder names and icons, and the index size. No library or view is needed, as each
 * text depends on its arguments alone. The varied cases are tables of inputs beside the exact
 * expected text, and a few long or time-dependent lines are checked by part. Where digits are
 * grouped or have a decimal mark, the locale is passed in, so results don't change with the
 * machine.
 */
#include "FolivoPanelTexts.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace T = FolivoPanelTexts;

namespace {

// Sets only the kind of each record, since the deck line just counts kinds. A zero adds no record
// of that kind.
std::vector<DeckRecord> decksOf(int keynote, int powerpoint, int pdf)
{
    std::vector<DeckRecord> decks;
    const auto add = [&decks](int count, DeckKind kind) {
        for (int i = 0; i < count; ++i)
            decks.push_back(DeckRecord{.kind = kind});
    };
    add(pdf, DeckKind::pdf); // out of the listed order on purpose
    add(keynote, DeckKind::keynote);
    add(powerpoint, DeckKind::powerpoint);
    return decks;
}

struct CountsCase
{
    const char *name;
    // Independent of the deck counts, as the count with its unit and the deck line are separate
    // texts.
    qsizetype slides;
    int keynote, powerpoint, pdf;
    // Matters only when there are no decks: it chooses between "none found" and "still looking".
    // With decks present the line is the same either way, as the pdf_only case shows.
    bool idle;
    QString count, unit, deckLine;
};

class PanelCounts : public ::testing::TestWithParam<CountsCase> {};

TEST_P(PanelCounts, CountAndDeckLine)
{
    const CountsCase &c = GetParam();
    // Fixed to US English so that 1240 gives "1,240" on any machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(T::slideCount(c.slides, english), c.count);
    EXPECT_EQ(T::slidesUnit(c.slides), c.unit);
    EXPECT_EQ(T::deckLine(decksOf(c.keynote, c.powerpoint, c.pdf), c.idle), c.deckLine);
}

// The total is the sum of the kinds, 1 + 2 + 1234 = 1237, and kinds without decks are left out.
// Only the slide count has its digits grouped; the deck line takes no locale and writes 1237
// plainly. The unit is singular for exactly 1, so 0 gives "slides".
INSTANTIATE_TEST_SUITE_P(
    Libraries, PanelCounts,
    ::testing::Values(
        CountsCase{"keynote_and_pdf", 1240, 5, 0, 7, true, u"1,240"_s, u"slides"_s, u"in 12 decks: 5 Keynote, 7 PDF"_s},
        CountsCase{"one_powerpoint", 1, 0, 1, 0, true, u"1"_s, u"slide"_s, u"in 1 deck: 1 PowerPoint"_s},
        CountsCase{"pdf_only", 30, 0, 0, 3, false, u"30"_s, u"slides"_s, u"in 3 decks: 3 PDF"_s},
        CountsCase{"every_kind", 12345, 1, 2, 1234, true, u"12,345"_s, u"slides"_s,
                   u"in 1237 decks: 1 Keynote, 2 PowerPoint, 1234 PDF"_s},
        CountsCase{"empty_idle", 0, 0, 0, 0, true, u"0"_s, u"slides"_s, u"No decks found in your folders yet."_s},
        CountsCase{"empty_busy", 0, 0, 0, 0, false, u"0"_s, u"slides"_s, u"Looking for decks…"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PanelActivity, Lines)
{
    // The first argument is the number already done, so the item being read is one more: 0 shows
    // as 1 of 12, and 11 as 12 of 12.
    EXPECT_EQ(T::indexingLine(0, 12, u"Roadmap.key"_s), u"Reading 1 of 12: Roadmap.key"_s);
    EXPECT_EQ(T::indexingLine(11, 12, u"Roadmap.key"_s), u"Reading 12 of 12: Roadmap.key"_s);
    // A file name that looks like a placeholder stays as it is.
    EXPECT_EQ(T::indexingLine(0, 2, u"Q%1 %2.pptx"_s), u"Reading 1 of 2: Q%1 %2.pptx"_s);
    EXPECT_EQ(T::readingImagesLine(40, 200), u"Reading text in pictures: 40 of 200 slides. Search works meanwhile."_s);
    EXPECT_EQ(T::readingImagesLine(1500, 2000),
              u"Reading text in pictures: 1500 of 2000 slides. Search works meanwhile."_s);
    // Taken once and passed in as the present, so that the ages below are exact however long the
    // test runs.
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(T::checkedLine(std::nullopt, now), u"Not checked yet"_s);
    // Only the fixed beginning is compared. The line after it shows that the rest depends on the
    // age, by setting five minutes against a day.
    EXPECT_TRUE(T::checkedLine(now.addSecs(-300), now).startsWith(u"Up to date · checked "_s));
    EXPECT_NE(T::checkedLine(now.addSecs(-300), now), T::checkedLine(now.addDays(-1), now));
}

TEST(PanelBlocker, BoxesNameTheAppAndCountDecks)
{
    // The app's name reaches the boxes only through this argument, so a name written into the
    // wording itself would show up here.
    const QString app = u"LibreOffice"_s;
    const T::BlockerBox one = T::keynoteOpenBox(1, app);
    EXPECT_EQ(one.title, u"Waiting for you to quit LibreOffice"_s);
    EXPECT_EQ(one.message, u"1 deck needs LibreOffice to make slide pictures. Folivo won't open windows in LibreOffice "
                           "while you're using it. Until then they're searchable by text."_s);
    EXPECT_EQ(one.button, u"Use LibreOffice Now"_s);
    // Noun and verb both change with the count: "1 deck needs", but "3 decks need".
    EXPECT_TRUE(T::keynoteOpenBox(3, app).message.startsWith(u"3 decks need LibreOffice "_s));

    // This box has to name the file as well as the app, since the user must know which message to
    // look for.
    const T::BlockerBox stuck = T::keynoteStuckBox(u"Q3.pptx"_s, app);
    EXPECT_EQ(stuck.symbol, u"exclamationmark.bubble"_s);
    EXPECT_EQ(stuck.message, u"It stopped while opening Q3.pptx, probably to say the file can't be opened. Close the "
                             "message in LibreOffice, then resume."_s);
    EXPECT_EQ(stuck.button, u"Resume"_s);

    const T::BlockerBox denied = T::notAuthorizedBox(app);
    EXPECT_EQ(denied.title, u"Folivo can't use LibreOffice"_s);
    // With this app the message must not send the user to System Settings.
    EXPECT_FALSE(denied.message.contains(u"System Settings"_s));
    EXPECT_EQ(denied.button, u"Resume"_s);
}

TEST(PanelPartialDecks, LabelsAndMoreLine)
{
    EXPECT_EQ(T::partialDecksLabel(1), u"1 deck is searchable by text only"_s);
    EXPECT_EQ(T::partialDecksLabel(8), u"8 decks are searchable by text only"_s);
    // Up to eight decks need no extra line and give an empty string. With nine, the line speaks
    // for the 9 - 8 = 1 left over.
    EXPECT_EQ(T::moreDecksLine(1), QString());
    EXPECT_EQ(T::moreDecksLine(8), QString());
    EXPECT_EQ(T::moreDecksLine(9), u"and 1 more"_s);
    // A deck without a reason of its own gets the general note; a given reason is shown unchanged.
    EXPECT_EQ(T::partialDeckNote(std::nullopt), u"Text only"_s);
    EXPECT_EQ(T::partialDeckNote(u"Rendering failed"_s), u"Rendering failed"_s);
}

struct FolderCase
{
    const char *name;
    // The name and the icon are worked out separately, so a folder can have a cloud icon and still
    // show its plain path.
    QString folder, shown, icon;
};

class PanelFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PanelFolders, NameAndIcon)
{
    EXPECT_EQ(T::folderName(GetParam().folder), GetParam().shown);
    EXPECT_EQ(T::folderIcon(GetParam().folder), GetParam().icon);
}

// In CloudStorage names only the first hyphen becomes a space, so "Dropbox-Acme-Team" keeps its
// second. "Mobile Documents" gives the cloud icon even outside home, but there the path isn't
// renamed. The Desktop icon belongs to that folder alone; a folder inside it gets the ordinary
// one.
INSTANTIATE_TEST_SUITE_P(
    Folders, PanelFolders,
    ::testing::Values(
        FolderCase{"icloud_drive", u"~/Library/Mobile Documents/com~apple~CloudDocs"_s, u"iCloud Drive"_s, u"icloud"_s},
        FolderCase{"keynote_icloud", u"~/Library/Mobile Documents/com~apple~Keynote/Documents"_s, u"Keynote in iCloud"_s,
                   u"icloud"_s},
        FolderCase{"two_hyphens", u"~/Library/CloudStorage/Dropbox-Acme-Team"_s, u"Dropbox Acme-Team"_s, u"icloud"_s},
        FolderCase{"mobile_documents_elsewhere", u"/srv/Mobile Documents/talks"_s, u"/srv/Mobile Documents/talks"_s,
                   u"icloud"_s},
        FolderCase{"desktop", u"~/Desktop"_s, u"~/Desktop"_s, u"menubar.dock.rectangle"_s},
        FolderCase{"desktop_subfolder", u"~/Desktop/Talks"_s, u"~/Desktop/Talks"_s, u"folder"_s},
        FolderCase{"downloads", u"~/Downloads"_s, u"~/Downloads"_s, u"arrow.down.circle"_s},
        FolderCase{"outside_home", u"/srv/talks"_s, u"/srv/talks"_s, u"folder"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PanelIndexSize, SiUnits)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Units go by thousands: 12,400,000 / 1,000,000 = 12.4 MB. Dividing by 1024 twice would give
    // 11.8.
    EXPECT_EQ(T::indexSizeLine(12'400'000, english), u"12.4 MB of slide pictures"_s);
    EXPECT_EQ(T::indexSizeLine(0, english), u"0 bytes of slide pictures"_s);
}

} // namespace
