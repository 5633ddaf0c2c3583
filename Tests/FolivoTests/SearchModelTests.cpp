/*
 * Drives the search model with a fake clock, scheduler and library, so delays pass only when a
 * test advances the scheduler. Searches and previews finish outside that clock, so a test first
 * advances to start the work and then runs the event loop until the result shows. The fixture
 * builds the model on first use and waits for its first search, so later counts start from one
 * search published. The tests cover typing delays, overtaken searches, selection, previews,
 * inserting, notices and asking for the front deck.
 */
#include "FakeClock.h"
#include "FakeScheduler.h"
#include "FakeSearchLibrary.h"
#include "QtPrinters.h"
#include "EventWait.h"
#include "SearchModel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until `done` holds or a generous deadline passes.
bool waitFor(const std::function<bool()> &done)
{
    return EventWait::until(done, 20000);
}

class SearchModelTest : public ::testing::Test
{
protected:
    SearchModelTest()
    {
        library.scheduler = &scheduler;
        library.setDecks({testDeck(u"/d/Alpha.pdf"_s, {u"alpha one"_s, u"alpha two"_s, u"beta"_s}, 1),
                          testDeck(u"/d/Gamma.pptx"_s, {u"alpha gamma"_s, u"gamma"_s}, 2)});
    }
    // The model is made when the test has set the library up; its first search is published.
    SearchModel &model()
    {
        // Made late because a test may first replace the decks or set flags on the library, and
        // the first search has to see them.
        if (!m_model) {
            m_model = std::make_unique<SearchModel>(library, scheduler, clock);
            scheduler.advance(0);
            // EXPECT is used because ASSERT macros return without a value and won't compile in a
            // function that returns a reference.
            EXPECT_TRUE(waitFor([this] { return m_model->resultsPublished() == 1; }));
        }
        return *m_model;
    }
    // Reads m_model directly, so model() must have been called before. Each hit must still exist
    // in the library, as the slide is dereferenced unchecked.
    QStringList titles() const
    {
        QStringList out;
        for (const SearchHit &hit : m_model->hits())
            out << library.slide(hit.ref)->title;
        return out;
    }
    SlideRef ref(const QString &path, qint64 number) const { return {DeckRecord::idFor(path), number}; }

    FakeClock clock;
    // Takes the clock, so it must be declared after it. Members are destroyed in reverse, so the
    // model, declared last, goes first, while the library, scheduler and clock it was given still
    // exist.
    FakeScheduler scheduler{clock};
    FakeSearchLibrary library;
    std::unique_ptr<SearchModel> m_model;
};

} // namespace

TEST_F(SearchModelTest, FirstSearchShowsTheRecentDecks)
{
    model();
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 1; }));
    // With no query typed, each deck is shown by its cover alone, so two hits come from five
    // slides.
    EXPECT_EQ(titles(), (QStringList{u"alpha one"_s, u"alpha gamma"_s}));
    EXPECT_EQ(model().selection(), ref(u"/d/Alpha.pdf"_s, 1));
}

TEST_F(SearchModelTest, KeysCloserThanTheDelayGiveOneSearchWithTheLastText)
{
    model();
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 1; }));
    // Each key restarts the wait. 0.15 passes in all, but never more than 0.05 since the last key,
    // so nothing has run yet. The extra 0.02 brings the time since "gam" to 0.07, and the search
    // runs.
    for (const QString &typed : {u"g"_s, u"ga"_s, u"gam"_s}) {
        model().setQuery(typed);
        scheduler.advance(0.05);
    }
    EXPECT_EQ(model().searchesRun(), 1);
    scheduler.advance(0.02);
    EXPECT_EQ(model().searchesRun(), 2);
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 2; }));
    QStringList found = titles();
    found.sort();
    EXPECT_EQ(found, (QStringList{u"alpha gamma"_s, u"gamma"_s}));
}

TEST_F(SearchModelTest, SameQueryOrKindStartsNoSearch)
{
    model();
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 1; }));
    // Both are the values the model starts with, so neither call may schedule anything.
    model().setQuery(QString());
    model().setKind(std::nullopt);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    model().setKind(DeckKind::pdf);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    // A change of kind is due at once, unlike typed text, so advancing by 0 is enough.
    scheduler.advance(0);
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 2; }));
    model().setKind(DeckKind::pdf);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(titles(), QStringList{u"alpha one"_s});
}

TEST_F(SearchModelTest, IndexChangeCancelsThePendingSearchAndPublishesOnce)
{
    model();
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 1; }));
    model().setQuery(u"delta"_s);
    // New decks bring a search that is due at once and uses the text already typed. It takes the
    // place of the one waiting for the typing delay, which is why advancing by 1 later runs
    // nothing more.
    library.setDecks({testDeck(u"/d/Delta.pdf"_s, {u"delta"_s})});
    scheduler.advance(0);
    EXPECT_EQ(model().searchesRun(), 2);
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 2; }));
    scheduler.advance(1);
    EXPECT_EQ(model().searchesRun(), 2);
    EXPECT_EQ(titles(), QStringList{u"delta"_s});
}

TEST_F(SearchModelTest, OvertakenSearchPublishesNothing)
{
    model();
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 1; }));
    model().setKind(DeckKind::pdf);
    scheduler.advance(0); // on its way on the worker
    model().setKind(DeckKind::powerpoint);
    scheduler.advance(0);
    int published = 0;
    QObject::connect(&model(), &SearchModel::published, [&] { ++published; });
    ASSERT_TRUE(waitFor([&] { return published == 1; }));
    // Both searches have had time to come back: the pool is idle once the second is published.
    EXPECT_TRUE(waitFor([this] { return titles() == QStringList{u"alpha gamma"_s}; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(published, 1);
    // The first search and the one for presentations. The PDF search was overtaken while running,
    // so it isn't counted.
    EXPECT_EQ(model().resultsPublished(), 2);
}

TEST_F(SearchModelTest, SelectionIsKeptMovedOrCleared)
{
    model();
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 1; }));
    // The selection is followed by slide, not by row. It stays on this slide while the slide is
    // among the hits, moves to the first hit when it isn't, and is cleared when there are none.
    const SlideRef gamma = ref(u"/d/Gamma.pptx"_s, 1);
    model().setSelection(gamma);

    model().setQuery(u"alpha"_s);
    scheduler.advance(0.07);
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 2; }));
    EXPECT_EQ(model().selection(), gamma) << "kept where it moved to";

    model().setQuery(u"beta"_s);
    scheduler.advance(0.07);
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 3; }));
    EXPECT_EQ(model().selection(), ref(u"/d/Alpha.pdf"_s, 3)) << "the first hit";

    model().setQuery(u"nothing"_s);
    scheduler.advance(0.07);
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 4; }));
    EXPECT_EQ(model().selection(), std::nullopt);
}

struct MoveCase
{
    const char *name;
    int hits;
    int selected; // -1: nothing
    int offset;
    int expected; // -1: nothing
};

class SearchModelMove : public SearchModelTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(SearchModelMove, ClampsWithinTheHits)
{
    const MoveCase &c = GetParam();
    QStringList titles;
    for (int i = 0; i < c.hits; ++i)
        titles << u"slide"_s;
    // Set before model() is first called, so the model starts with these decks. The titles are all
    // alike, so each slide matches and the number of hits is the number of slides.
    library.setDecks(c.hits ? std::vector{testDeck(u"/d/Many.pdf"_s, titles)} : std::vector<DeckRecord>{});
    model().setQuery(u"slide"_s);
    scheduler.advance(0.07);
    ASSERT_TRUE(waitFor([this] { return m_model->resultsPublished() == 2; }));
    ASSERT_EQ(model().hitCount(), c.hits);
    // An index of -1 must not reach the list, so it is turned into an empty selection first.
    model().setSelection(c.selected < 0 ? std::nullopt : std::optional(model().hits()[size_t(c.selected)].ref));
    model().move(c.offset);
    EXPECT_EQ(model().selectionRow(), c.expected);
}

// With nothing selected, the move counts from row 0: an offset of 3 lands on row 3, or on row 1
// when there are two hits. Otherwise the offset is added and held within the list: 4 + 1 stays at
// 4, 0 - 3 stays at 0, and 1 + 3 gives 4.
INSTANTIATE_TEST_SUITE_P(Cases, SearchModelMove,
                         ::testing::Values(MoveCase{"no_hits", 0, -1, 1, -1},
                                           MoveCase{"last_plus_one_stays", 5, 4, 1, 4},
                                           MoveCase{"first_minus_columns_stays", 5, 0, -3, 0},
                                           MoveCase{"nothing_selected_plus_columns", 5, -1, 3, 3},
                                           MoveCase{"nothing_selected_too_few", 2, -1, 3, 1},
                                           MoveCase{"down_a_row", 9, 1, 3, 4}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SearchModelTest, PreviewCacheIsEmptiedPastFortyOne)
{
    library.thumbnailPicture = QImage(16, 9, QImage::Format_RGB32);
    for (int number = 1; number <= 41; ++number) {
        const SlideRef slide{u"deck"_s, number};
        EXPECT_EQ(model().preview(slide).width(), 16) << "the small picture until it is drawn";
        // Waits until each picture is in the cache before asking for the next, so the count after
        // the loop is exact.
        ASSERT_TRUE(waitFor([&] { return m_model->cachedPreview(slide).has_value(); }));
    }
    EXPECT_EQ(model().previewCount(), 41);
    EXPECT_EQ(model().preview({u"deck"_s, 1}).width(), SearchModel::previewWidth);
    // The cache isn't trimmed by one. Adding to a full cache of 41 empties it first, so just the
    // new picture is left.
    model().preview({u"deck"_s, 42});
    ASSERT_TRUE(waitFor([&] { return m_model->cachedPreview({u"deck"_s, 42}).has_value(); }));
    EXPECT_EQ(model().previewCount(), 1);
}

TEST_F(SearchModelTest, SlideWithoutPageShowsTheThumbnailAndKeepsNothing)
{
    library.hasPages = false;
    library.thumbnailPicture = QImage(16, 9, QImage::Format_RGB32);
    EXPECT_EQ(model().preview({u"deck"_s, 1}).width(), 16);
    // The thumbnail isn't stored as a preview, since it would then pass for the full picture.
    EXPECT_EQ(model().previewCount(), 0);
}

struct InsertCase
{
    const char *name;
    QString deck;
    std::optional<QString> frontDeck;
    bool gone;
    bool inserts;
};

class SearchModelInsert : public SearchModelTest, public ::testing::WithParamInterface<InsertCase>
{
};

TEST_P(SearchModelInsert, InsertsOnlyIntoAFrontDeckFromAPresentation)
{
    const InsertCase &c = GetParam();
    library.setDecks({testDeck(c.deck, {u"one"_s})});
    library.running = true;
    library.frontDeckAnswer = c.frontDeck;
    model().refreshFrontDeck();
    ASSERT_TRUE(waitFor([&] { return model().frontDeck() == c.frontDeck; }));
    // Where no front deck is expected, the wait above can hold before the answer has come. Waiting
    // for the flag to be given back covers that case too.
    ASSERT_TRUE(waitFor([&] { return !library.inUse; }));
    model().setSelection(SlideRef{DeckRecord::idFor(c.deck), 1});
    if (c.gone)
        library.setDecks({});
    model().insertSelected();
    EXPECT_EQ(library.inserted.size(), c.inserts ? 1u : 0u);
}

// A slide is inserted when three things hold together: the deck is a presentation, the library
// still has it, and there is a front deck. Each of the other rows breaks one of them.
INSTANTIATE_TEST_SUITE_P(Cases, SearchModelInsert,
                         ::testing::Values(InsertCase{"presentation", u"/d/a.pptx"_s, u"Front"_s, false, true},
                                           InsertCase{"pdf_deck", u"/d/a.pdf"_s, u"Front"_s, false, false},
                                           InsertCase{"no_front_deck", u"/d/a.pptx"_s, std::nullopt, false, false},
                                           InsertCase{"deck_gone", u"/d/a.pptx"_s, u"Front"_s, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SearchModelTest, NoticeIsClearedFourSecondsLaterUnlessReplaced)
{
    model();
    model().copySelected();
    ASSERT_TRUE(library.currentNotice);
    // 3.9 and then 0.1 place the end of the notice at 4 seconds.
    scheduler.advance(3.9);
    EXPECT_TRUE(library.currentNotice);
    scheduler.advance(0.1);
    EXPECT_FALSE(library.currentNotice);

    model().copySelected();
    scheduler.advance(2);
    // A wait clears the notice only if it still equals the one it was started for. This one
    // differs, so it outlives the first wait, which ends at 4 seconds.
    library.set(library.currentNotice, std::optional(LibraryNotice{u"Couldn't copy the slide"_s, true}));
    scheduler.advance(2);
    EXPECT_TRUE(library.currentNotice) << "a different notice stays";

    library.clearNotice();
    model().copySelected();
    scheduler.advance(2);
    model().copySelected(); // the same text again
    scheduler.advance(2);
    EXPECT_FALSE(library.currentNotice) << "the first wait clears the same text";
}

TEST_F(SearchModelTest, FrontDeckWaitsWhileTheAppIsInUse)
{
    library.running = true;
    library.inUse = true;
    library.frontDeckAnswer = u"Quarterly"_s;
    model().refreshFrontDeck();
    // While the flag is held by someone else, the model keeps trying without asking. It has to ask
    // within 0.1 of the flag being free.
    scheduler.advance(0.3);
    EXPECT_EQ(*library.asked, 0);
    library.inUse = false;
    scheduler.advance(0.1);
    ASSERT_TRUE(waitFor([&] { return model().frontDeck() == u"Quarterly"_s; }));
    EXPECT_EQ(*library.asked, 1);
    EXPECT_FALSE(library.inUse) << "the flag is given back";

    library.owns = true;
    model().refreshFrontDeck();
    EXPECT_EQ(model().frontDeck(), std::nullopt) << "cleared at once when we started the app";
    library.owns = false;
    library.running = false;
    model().refreshFrontDeck();
    EXPECT_EQ(model().frontDeck(), std::nullopt);
    // Still 1, so neither of the last two refreshes asked. For the second of them this count is
    // the real check, as the front deck was already empty.
    EXPECT_EQ(*library.asked, 1);
}
