/*
 * Pins the wording, numbers and markup that the search window's text functions return, and the
 * action that each tested key press maps to. Two tables drive parameterized tests: each row holds
 * plain inputs with the expected result, and one short test body runs them. The other tests call
 * the functions directly with small hand-made decks and slides, so no window or event loop takes
 * part. Counts and dates go through one fixed locale, which keeps the expected strings independent
 * of the machine.
 */
#include "FakeSearchLibrary.h"
#include "QtPrinters.h"
#include "SearchKeys.h"
#include "SearchTexts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SearchTexts;

namespace {

// Handed to the calls that format counts or dates, so 1234 comes out as 1,234 whatever the system
// locale is.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// One row of the status table. The five values after the name go into status(); of these, only the
// blocker also goes into attention().
struct StatusCase
{
    // Becomes part of the test's name, so it has to be unique in the table and use only letters,
    // digits and underscores.
    const char *name;
    LibraryBlocker blocker;
    LibraryActivity activity;
    bool started;
    qsizetype slides;
    // When this is a null string, the expected status ends after the slide count, with no search
    // hint.
    QString shortcut;
    QString status;
    // Says only whether a card is expected; the card's content is not compared.
    bool attention;
};

class Status : public ::testing::TestWithParam<StatusCase>
{
};

} // namespace

TEST_P(Status, LineAndAttention)
{
    const StatusCase &c = GetParam();
    EXPECT_EQ(status(c.blocker, c.activity, c.started, c.slides, c.shortcut, u"LibreOffice"_s, english), c.status);
    EXPECT_EQ(attention(c.blocker, u"LibreOffice"_s).has_value(), c.attention);
}

// The rows also fix precedence. A blocker outranks activity, so the first row expects the click
// line although 2 of 9 decks are being indexed. Indexing in turn replaces the slide count, while
// reading pictures does not. The lambda at the end takes each test's name from its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, Status,
    ::testing::Values(
        StatusCase{"stuck_outranks_indexing", {LibraryBlocker::Kind::keynoteStuck, 0, u"a.key"_s},
                   LibraryActivity::indexing(2, 9, u"a.key"_s), true, 10, u"Ctrl+Alt+S"_s,
                   u"LibreOffice needs a click"_s, true},
        StatusCase{"open_has_no_card", {LibraryBlocker::Kind::keynoteOpen, 3, {}}, {}, true, 10, u"Ctrl+Alt+S"_s,
                   u"Waiting for LibreOffice to quit"_s, false},
        StatusCase{"not_authorized", {LibraryBlocker::Kind::notAuthorized, 0, {}}, {}, true, 10, u"Ctrl+Alt+S"_s,
                   u"Needs permission to use LibreOffice"_s, true},
        StatusCase{"indexing_not_grouped", {}, LibraryActivity::indexing(5, 1234, u"a.pptx"_s), true, 10,
                   u"Ctrl+Alt+S"_s, u"Indexing 5 of 1234 decks"_s, false},
        StatusCase{"reading_pictures_shows_count", {}, LibraryActivity::readingImages(4, 50), true, 1234,
                   u"Ctrl+Alt+S"_s, u"1,234 slides · Ctrl+Alt+S to search"_s, false},
        StatusCase{"one_slide_stays_plural", {}, {}, true, 1, u"Alt+Super+S"_s, u"1 slides · Alt+Super+S to search"_s,
                   false},
        StatusCase{"not_started", {}, {}, false, 300, u"Ctrl+Alt+S"_s, u"Open to choose folders and start"_s, false},
        StatusCase{"shortcut_held_elsewhere", {}, {}, true, 12, QString(), u"12 slides"_s, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SearchTexts, GridColumnsFollowTheWidth)
{
    // Columns are added every 192: the third at 592, the fourth at 784, the fifth at 976. 591 and
    // 783.9 lie just below a step and keep the smaller count. By the same step a second column
    // would begin at 400, so the 300 row shows that two is the minimum.
    const std::vector<std::pair<double, int>> cases{{300, 2}, {591, 2}, {592, 3}, {783.9, 3}, {784, 4}, {976, 5}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(gridColumns(width), columns) << width;
}

TEST(SearchTexts, ResultsHeader)
{
    EXPECT_EQ(resultsHeader(QString(), 0), u"Recent decks"_s);
    EXPECT_EQ(resultsHeader(u"a"_s, 1), u"1 slide"_s);
    EXPECT_EQ(resultsHeader(u"a"_s, 399), u"399 slides"_s);
    // 400 hits are taken as a list that was cut off, hence "Top"; 399 is still given as a plain
    // total.
    EXPECT_EQ(resultsHeader(u"a"_s, 400), u"Top 400 slides"_s);
    // No hits for a real query means no header at all, unlike the empty query above, which keeps
    // its heading with a count of 0.
    EXPECT_EQ(resultsHeader(u"a"_s, 0), std::nullopt);
    EXPECT_EQ(resultsHeader(u"   "_s, 0), std::nullopt) << "spaces are a query";
    EXPECT_EQ(resultsHeader(u"   "_s, 3), u"3 slides"_s);
}

TEST(SearchTexts, MarkerOnlyForNotesAndPicturesOfAQuery)
{
    // The parentheses around the expected value keep the comma inside the braces from splitting
    // the macro's arguments.
    EXPECT_EQ(marker(u"x"_s, MatchField::notes), (Marker{u"text.bubble"_s, u"Found in the presenter notes"_s}));
    EXPECT_EQ(marker(u" "_s, MatchField::imageText), (Marker{u"photo"_s, u"Found in the text in a picture"_s}));
    EXPECT_EQ(marker(QString(), MatchField::notes), std::nullopt);
    for (MatchField field : {MatchField::title, MatchField::body, MatchField::deckName})
        EXPECT_EQ(marker(u"x"_s, field), std::nullopt);
}

TEST(SearchTexts, TitleFallbacksAndDeckNames)
{
    EXPECT_EQ(cardTitle(std::nullopt), QString());
    // A slide without a title falls back to its number and not to its body text. The next check
    // shows that a title of two spaces is kept as it is.
    EXPECT_EQ(cardTitle(SlideRecord{7, {}, u"body"_s}), u"Slide 7"_s);
    EXPECT_EQ(cardTitle(SlideRecord{7, u"  "_s}), u"  "_s);
    EXPECT_EQ(deckName(u"/d/Quarterly review.key"_s), u"Quarterly review"_s);
    // The dot in front does not begin an extension here; cutting at it would leave an empty name.
    EXPECT_EQ(deckName(u"/d/.hidden"_s), u".hidden"_s);

    // Twelve slides with empty titles. The list counts from 0 and slide numbers from 1, so
    // slides[6] is slide 7.
    DeckRecord deck = testDeck(u"/d/Budget.pptx"_s, QStringList(12, QString()));
    deck.slides[6].skipped = true;
    EXPECT_EQ(inspectorTitle(deck.slides[6]), u"Slide 7"_s);
    EXPECT_EQ(inspectorPlace(deck, deck.slides[6]), u"Budget.pptx · Slide 7 of 12"_s);
    EXPECT_EQ(inspectorKind(deck, deck.slides[6], english), u"PowerPoint · edited 3/4/25 · skipped slide"_s);
    // A file name may itself contain a place marker. If the name were put in first and the numbers
    // by later arg() calls, the %2 in it would be replaced by a number.
    deck.path = u"/d/%2 odd.pdf"_s;
    EXPECT_EQ(inspectorPlace(deck, deck.slides[0]), u"%2 odd.pdf · Slide 1 of 12"_s);
}

TEST(SearchTexts, MarkGeometry)
{
    // In a 400 by 225 picture the fractions give a box at 40, 45 that is 120 wide and 11.25 high.
    // The mark is 4 wider and 2 higher around the same centre: 40 + 60 = 100 and 45 + 5.625 =
    // 50.625.
    const QRectF mark = markRect(QRectF(0.1, 0.2, 0.3, 0.05), QSizeF(400, 225));
    EXPECT_DOUBLE_EQ(mark.width(), 124);
    EXPECT_DOUBLE_EQ(mark.height(), 13.25);
    EXPECT_DOUBLE_EQ(mark.center().x(), 100);
    EXPECT_DOUBLE_EQ(mark.center().y(), 50.625);
    // The smaller scale wins: 160 / 4 = 40 and 90 / 3 = 30, so 4 by 3 grows by 30 to 120 by 90.
    EXPECT_EQ(fitted(QSizeF(4, 3), QSizeF(160, 90)), QSizeF(120, 90));
}

TEST(SearchTexts, ExcerptMarksTheFirstOfOverlappingRangesAndEscapes)
{
    const QString mark = u"<span style=\"color:#2e56e0;font-weight:600\">"_s;
    // Both words match at the start of "presenter". The range of "present" is kept and the longer
    // one that overlaps it is dropped, so "er" stays outside and spans never nest here.
    EXPECT_EQ(excerptMarkup(u"present presenter"_s, {u"present"_s, u"presenter"_s}, false, u"#2e56e0"_s),
              mark + u"present</span> "_s + mark + u"present</span>er"_s);
    // The word matches despite the accent, and the excerpt keeps the slide's own spelling.
    // Characters with a meaning in markup are escaped, or the slide's text would be read as tags.
    EXPECT_EQ(excerptMarkup(u"a <b> & café"_s, {u"cafe"_s}, false, u"#2e56e0"_s),
              u"a &lt;b&gt; &amp; "_s + mark + u"café</span>"_s);
    // Spaces at the ends go, the line breaks between the words become one space, and tags typed
    // into the notes appear as text.
    EXPECT_EQ(excerptMarkup(u"  notes\n\n <i>here</i> "_s, {}, true, u"#2e56e0"_s), u"notes &lt;i&gt;here&lt;/i&gt;"_s);
    EXPECT_EQ(excerptMarkup(u"   "_s, {}, true, u"#2e56e0"_s), QString()) << "notes of spaces: an empty passage";
    EXPECT_EQ(excerptMarkup(u"no match here"_s, {u"zzz"_s}, false, u"#2e56e0"_s), u"no match here"_s);
}

TEST(SearchTexts, ExcerptChoiceByField)
{
    const DeckRecord deck = testDeck(u"/d/Plan.key"_s, {u"Title"_s});
    // Each field holds a different word, so an excerpt taken from the wrong field fails the
    // comparison.
    SlideRecord slide{1, u"Title"_s, u"Body"_s, u"Notes"_s, u"Picture"_s};
    EXPECT_EQ(matchExcerpt(MatchField::title, deck, slide), (ExcerptChoice{u"Found in title"_s, u"Title"_s}));
    EXPECT_EQ(matchExcerpt(MatchField::body, deck, slide), (ExcerptChoice{u"Found in slide text"_s, u"Body"_s}));
    EXPECT_EQ(matchExcerpt(MatchField::deckName, deck, slide), (ExcerptChoice{u"Found in file name"_s, u"Plan"_s}));
    EXPECT_EQ(matchExcerpt(MatchField::imageText, deck, slide),
              (ExcerptChoice{u"Found in text in a picture"_s, u"Picture"_s}));
    // Notes give no excerpt here because the inspector shows them in a passage of their own; a
    // second copy would repeat them.
    EXPECT_EQ(matchExcerpt(MatchField::notes, deck, slide), std::nullopt);
}

TEST(SearchTexts, TextOnlyWarning)
{
    DeckRecord deck = testDeck(u"/d/a.pptx"_s, {u"x"_s});
    EXPECT_EQ(textOnlyWarning(deck), std::nullopt);
    deck.quality = DeckQuality::textOnly;
    deck.note = u"LibreOffice isn't installed"_s;
    EXPECT_EQ(textOnlyWarning(deck), u"Text only: LibreOffice isn't installed."_s);
    // A pending deck gets the same warning. With the note gone, the sentence closes right after
    // "Text only", without a colon.
    deck.quality = DeckQuality::pending;
    deck.note.reset();
    EXPECT_EQ(textOnlyWarning(deck), u"Text only."_s);
}

TEST(SearchTexts, StatusBarAndPlaceholders)
{
    // The position is shown one higher than the number passed in, so 0 of 12 reads as deck 1. The
    // picture count below is shown unchanged.
    EXPECT_EQ(activityText(LibraryActivity::indexing(0, 12, u"Budget.key"_s), 0, 0, english),
              u"Reading 1 of 12: Budget.key"_s);
    EXPECT_EQ(activityText(LibraryActivity::readingImages(40, 250), 0, 0, english),
              u"Reading text in pictures: 40 of 250 slides"_s);
    EXPECT_EQ(activityText(LibraryActivity::scanning(), 0, 0, english), u"Checking your folders for new decks…"_s);
    // A default activity means there is nothing to report, and the line falls back to the two
    // totals.
    EXPECT_EQ(activityText({}, 1234, 56, english), u"1,234 slides in 56 decks"_s);
    EXPECT_EQ(prompt(12345, english), u"Search 12,345 slides"_s);
    EXPECT_EQ(prompt(0, english), u"Search your slides"_s);
    EXPECT_EQ(noResultsTitle(u"two words"_s), u"No slides match “two words”"_s);
    EXPECT_EQ(noResultsMessage(DeckKind::pdf), u"Nothing in PDF decks. Try All."_s);
    // Only the beginning is compared, so the rest of this message can change without breaking the
    // test.
    EXPECT_TRUE(noResultsMessage(std::nullopt).startsWith(u"Every word"_s));
    EXPECT_EQ(noticeSymbol({u"Copied slide 2 of a"_s, false}), u"checkmark.circle"_s);
    EXPECT_EQ(noticeSymbol({u"Couldn't copy the slide"_s, true}), u"exclamationmark.triangle"_s);
}

namespace {

// A key press together with the two facts about the search field that can change its meaning:
// whether text is selected in it and whether it is empty.
struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool textSelected;
    bool queryEmpty;
    // The value pass means that the window takes no action and leaves the key to the search field.
    SearchKeys::Action action;
};

class Keys : public ::testing::TestWithParam<KeyCase>
{
};

} // namespace

TEST_P(Keys, Table)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(SearchKeys::action(c.key, c.modifiers, c.textSelected, c.queryEmpty), c.action);
}

using A = SearchKeys::Action;
// Several rows differ in just one input. Ctrl+C copies only while no text is selected, but Ctrl+R
// reveals even then. Left acts only on an empty query, because with text it moves the caret, while
// Down acts with text too. Some rows carry KeypadModifier, which Qt may set for arrow keys as well
// as for the keypad, so it must not count as a real modifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(KeyCase{"ctrl_c_copies", Qt::Key_C, Qt::ControlModifier, false, false, A::copy},
                      KeyCase{"ctrl_c_with_text_selected_passes", Qt::Key_C, Qt::ControlModifier, true, false, A::pass},
                      KeyCase{"ctrl_shift_c_passes", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false, true,
                              A::pass},
                      KeyCase{"ctrl_r_reveals", Qt::Key_R, Qt::ControlModifier, true, false, A::reveal},
                      KeyCase{"ctrl_return_inserts", Qt::Key_Return, Qt::ControlModifier, false, true, A::insert},
                      KeyCase{"return_opens", Qt::Key_Return, Qt::NoModifier, false, false, A::open},
                      KeyCase{"keypad_enter_opens", Qt::Key_Enter, Qt::KeypadModifier, false, false, A::open},
                      KeyCase{"shift_return_passes", Qt::Key_Return, Qt::ShiftModifier, false, false, A::pass},
                      KeyCase{"escape_with_any_modifier", Qt::Key_Escape, Qt::AltModifier, false, false, A::escape},
                      KeyCase{"left_with_empty_query", Qt::Key_Left, Qt::KeypadModifier, false, true, A::left},
                      KeyCase{"left_with_text_passes", Qt::Key_Left, Qt::NoModifier, false, false, A::pass},
                      KeyCase{"right_with_empty_query", Qt::Key_Right, Qt::NoModifier, false, true, A::right},
                      KeyCase{"down_with_text", Qt::Key_Down, Qt::NoModifier, false, false, A::down},
                      KeyCase{"shift_down_passes", Qt::Key_Down, Qt::ShiftModifier, false, true, A::pass},
                      KeyCase{"alt_up_passes", Qt::Key_Up, Qt::AltModifier, false, true, A::pass},
                      KeyCase{"up", Qt::Key_Up, Qt::NoModifier, false, true, A::up},
                      KeyCase{"letter_passes", Qt::Key_A, Qt::NoModifier, false, true, A::pass}),
    [](const auto &info) { return std::string(info.param.name); });
