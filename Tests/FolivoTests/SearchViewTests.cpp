/*
 * Checks the search window from end to end: a key, a query or a change in the fake library goes
 * in, and the test then reads QML items by object name or looks at the calls the library recorded.
 * Time comes from two sources. Delays belong to a fake scheduler that the tests advance by hand,
 * while exposure, focus and published results are waited for in the real event loop. A typical
 * search test therefore shows the window, changes the query, advances the scheduler, waits for a
 * new publication and only then reads the items. The last test leaves the controller out and loads
 * a single thumbnail component.
 */
#include "FakePlatform.h"
#include "FakeSearchLibrary.h"
#include "FakeSettingsStore.h"
#include "FolivoImages.h"
#include "KitViews.h"
#include "QtPrinters.h"
#include "EventWait.h"
#include "SearchModel.h"
#include "SearchViewModel.h"
#include "SearchWindowController.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Static QML plugins have to be referenced from code, or the linker may drop them and imports such
// as "import Folivo" fail at run time.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(FolivoPlugin)

// The search window drawn offscreen over a library the test fills in, driven by keys as a user
// drives it.
namespace {

// Items a repeater made are the children of their parent item, not of its object.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    // Searches depth first, looking at a child before its descendants. The starting item itself is
    // not compared, and nullptr means that nothing below it has the name.
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// For conditions that real events bring about, such as focus or a published result. Callers have
// to check the return value, since the wait is limited.
bool waitFor(const std::function<bool()> &done)
{
    return EventWait::until(done, 20000);
}

class SearchWindowTest : public ::testing::Test
{
protected:
    SearchWindowTest()
    {
        // The library and the window share one fake scheduler, so a single advance() moves the
        // delays of both.
        library.scheduler = &platform.fakeScheduler();
        DeckRecord notes = testDeck(u"/d/Budget.pptx"_s, {u"Budget"_s, u"Costs"_s});
        // Puts "alpha" into a slide whose title lacks it, which gives a notes hit beside the title
        // hits in the PDF deck.
        notes.slides[1].notes = u"the presenter notes say alpha"_s;
        library.setDecks({testDeck(u"/d/Alpha.pdf"_s, {u"alpha one"_s, u"alpha two"_s, u"beta"_s}), notes});
    }
    ~SearchWindowTest() override { controller.reset(); }

    // Brings the window to the state the tests start from: first results published and window
    // exposed. A failed ASSERT in here ends this function only, not the test that called it.
    void show()
    {
        controller->show();
        ASSERT_TRUE(controller->window());
        // Runs the work that is due at once, without letting any delay pass, before the first
        // results are waited for.
        platform.fakeScheduler().advance(0);
        ASSERT_TRUE(waitFor([this] { return model().resultsPublished() >= 1; }));
        ASSERT_TRUE(waitFor([this] { return controller->window()->isExposed(); }));
    }
    SearchModel &model() const { return *controller->model(); }
    QQuickItem *item(const QString &name) const
    {
        return controller->window()->rootObject()->findChild<QQuickItem *>(name);
    }
    bool shown(const QString &name) const
    {
        // A missing item counts as not shown. So does one inside a hidden parent, because
        // isVisible() reports the effective state.
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // The named item must exist, as the pointer is used unchecked; shown() is the call for an item
    // that may be absent.
    QString text(const QString &name) const { return item(name)->property("text").toString(); }
    // The user types into the field and waits past the typing delay.
    void search(const QString &query)
    {
        // Read before the query changes, so the wait below ends on a new publication and not on
        // one that was already there.
        const int before = model().resultsPublished();
        model().setQuery(query);
        platform.fakeScheduler().advance(SearchModel::typingDelay);
        ASSERT_TRUE(waitFor([&] { return model().resultsPublished() > before; }));
        // Delivers events that are still queued, so that QML has caught up before the caller reads
        // its items.
        QCoreApplication::processEvents();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The click goes to the window and not to an item, so the window's own key handling takes
        // part as well as the focused field.
        QTest::keyClick(controller->window(), key, modifiers);
    }

    FakePlatform platform;
    FakeSearchLibrary library;
    FakeSettingsStore store;
    // Declared last because it is built from the members above and must be destroyed before them.
    std::unique_ptr<SearchWindowController> controller = std::make_unique<SearchWindowController>(
        library, store, platform.scheduler(), platform.clock(), platform.keyEvents(), platform.workspace());
};

} // namespace

TEST_F(SearchWindowTest, FirstShowIsCentredAndFocusesTheField)
{
    // Set before show(), since the activation request made there has to carry this time.
    platform.fakeKeyEvents().shortcutTime = 4242;
    show();
    ASSERT_FALSE(platform.fakeWorkspace().activations.isEmpty());
    EXPECT_EQ(platform.fakeWorkspace().activations.last(),
              (std::pair<quint64, unsigned long>(controller->window()->winId(), 4242))) << "with the press's time";
    QQuickView &window = *controller->window();
    EXPECT_EQ(window.title(), u"Folivo"_s);
    EXPECT_EQ(window.size(), QSize(1000, 640));
    EXPECT_EQ(window.minimumSize(), QSize(760, 480));
    // QRect::center() rounds to whole pixels, so x and y can each be off by one; together that
    // makes the 2 allowed below.
    const QPoint off = window.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(off.manhattanLength(), 2) << "centred";
    EXPECT_TRUE(waitFor([&] { return window.activeFocusItem() == item(u"searchField"_s); }));
    // A single entry shows that opening the window asks for the check once.
    EXPECT_EQ(library.staleChecks, std::vector<double>{120});
    EXPECT_EQ(model().focusRequest(), 1);
}

TEST_F(SearchWindowTest, SavedFrameIsRestoredWhenOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The controller already exists at this point, so the test relies on the frame being read when
    // the window is shown and not on construction. Offsets from the screen's origin keep the frame
    // on the screen wherever that begins.
    store.setValue(SearchWindowController::frameKey,
                   QJsonObject{{u"x"_s, screen.x() + 40}, {u"y"_s, screen.y() + 30}, {u"width"_s, 820}, {u"height"_s, 500}});
    show();
    EXPECT_EQ(controller->window()->geometry(), QRect(screen.x() + 40, screen.y() + 30, 820, 500));

    // This frame spans x from -5000 to -4101, far to the left of the one screen passed in.
    EXPECT_EQ(SearchWindowController::restoredFrame(QRect(-5000, 0, 900, 600), {screen}), std::nullopt);
    // 500 by 300 is below the window's minimum of 760 by 480.
    EXPECT_EQ(SearchWindowController::restoredFrame(QRect(0, 0, 500, 300), {screen}), std::nullopt) << "too small";

    controller->window()->setGeometry(QRect(screen.x() + 10, screen.y() + 20, 900, 600));
    ASSERT_TRUE(waitFor([&] { return controller->window()->width() == 900; }));
    QCoreApplication::processEvents();
    // The new frame is saved with a delay. The resize has to arrive first, and then advancing the
    // scheduler lets the save run.
    platform.fakeScheduler().advance(1);
    const QJsonObject saved = store.value(SearchWindowController::frameKey).toObject();
    EXPECT_EQ(saved.value(u"width"_s).toInt(), 900);
    EXPECT_EQ(saved.value(u"x"_s).toInt(), screen.x() + 10);
}

TEST_F(SearchWindowTest, KeysActOnTheSelectionOrPassToTheField)
{
    show();
    ASSERT_TRUE(waitFor([&] { return controller->window()->activeFocusItem() == item(u"searchField"_s); }));
    // The first results already come with a selection, so there is a slide to copy before anything
    // is typed.
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(library.copied.size(), 1u) << "Ctrl+C with nothing selected in the field copies";

    for (char letter : std::string("alpha"))
        QTest::keyClick(controller->window(), letter);
    EXPECT_EQ(model().query(), u"alpha"_s) << "letters reach the field";
    platform.fakeScheduler().advance(SearchModel::typingDelay);
    // The first publication came from show(), so the second is the one for the typed query.
    ASSERT_TRUE(waitFor([&] { return model().resultsPublished() >= 2; }));
    // Selects the text in the field, which changes what the next Ctrl+C means; the library's count
    // therefore stays at 1.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(library.copied.size(), 1u) << "with text selected the field copies it";

    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(library.opened.empty());
    key(Qt::Key_Return);
    EXPECT_EQ(library.opened.size(), 1u);
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(library.revealed.size(), 1u);

    const int row = model().selectionRow();
    key(Qt::Key_Right);
    EXPECT_EQ(model().selectionRow(), row) << "with a query Right moves the caret";
    key(Qt::Key_Down);
    // Down moves by one grid row, which is as many places as there are columns, and stops at the
    // last hit. With three hits in three columns, row 0 goes to min(0 + 3, 2) = 2.
    EXPECT_EQ(model().selectionRow(), std::min(row + model().columns(), model().hitCount() - 1));

    // Escape works in two steps: with a query it clears the query and leaves the window open, and
    // with an empty one it hides the window.
    key(Qt::Key_Escape);
    EXPECT_EQ(model().query(), QString());
    EXPECT_EQ(text(u"searchField"_s), QString()) << "the field shows the emptied query";
    EXPECT_TRUE(controller->window()->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(SearchWindowTest, ToggleBringsAVisibleInactiveWindowForward)
{
    show();
    // The window has to be active first, or the later wait for it to become inactive could succeed
    // before it ever was.
    ASSERT_TRUE(waitFor([&] { return controller->window()->isActive(); }));
    // A second window takes the activation and leaves the search window visible but inactive. In
    // that state toggle() has to bring it forward; only when it is active does the same call hide
    // it.
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(waitFor([&] { return !controller->window()->isActive(); }));
    controller->toggle();
    EXPECT_TRUE(waitFor([&] { return controller->window()->isActive(); }));
    EXPECT_TRUE(controller->window()->isVisible());
    // The first request came from show(), and coming forward adds the second, so the field gets
    // the focus again.
    EXPECT_EQ(model().focusRequest(), 2);
    controller->toggle();
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(SearchWindowTest, GridWritesItsColumnsAsTheWindowGrows)
{
    show();
    // The results area is the window less the inspector (340) and its divider.
    for (const auto &[area, columns] : std::vector<std::pair<int, int>>{{591, 2}, {592, 3}, {784, 4}}) {
        // 341 is the inspector's 340 plus 1 for the divider. A window 932 wide leaves 591 for two
        // columns, and one more pixel makes room for the third.
        controller->window()->resize(area + 341, 640);
        EXPECT_TRUE(waitFor([&] { return model().columns() == columns; })) << area;
    }
}

TEST_F(SearchWindowTest, HeaderAndNoResults)
{
    show();
    EXPECT_EQ(text(u"resultsHeader"_s), u"Recent decks"_s);
    search(u"beta"_s);
    EXPECT_EQ(text(u"resultsHeader"_s), u"1 slide"_s);
    search(u"   "_s);
    EXPECT_EQ(text(u"resultsHeader"_s), u"2 slides"_s) << "spaces are a query; they find the recent decks";
    search(u"zzz"_s);
    EXPECT_TRUE(shown(u"noResultsTitle"_s));
    EXPECT_FALSE(shown(u"resultsGrid"_s));
    EXPECT_EQ(text(u"noResultsTitle"_s), u"No slides match “zzz”"_s);
    // The message is read with no search or wait in between, so it has to follow the filter
    // directly.
    model().setKind(DeckKind::pdf);
    EXPECT_EQ(text(u"noResultsMessage"_s), u"Nothing in PDF decks. Try All."_s);
}

TEST_F(SearchWindowTest, PlaceholdersFollowTheLibrary)
{
    // Assigned directly, as no window is open yet to be told. The later changes go through set()
    // and setDecks(), and the open window has to follow them at once.
    library.isStarted = false;
    show();
    EXPECT_TRUE(shown(u"placeholder"_s));
    EXPECT_EQ(text(u"placeholderTitle"_s), u"Folivo hasn't read your decks yet"_s);
    library.set(library.isStarted, true);
    EXPECT_FALSE(shown(u"placeholder"_s)) << "decks from an earlier run show at once";
    library.setDecks({});
    EXPECT_EQ(text(u"placeholderTitle"_s), u"No decks found"_s);
    EXPECT_TRUE(text(u"placeholderMessage"_s).startsWith(u"Folivo looked in 3 folders"_s));
    // With no decks in the library, a running scan takes over the title, so "No decks found"
    // appears only while nothing is being looked for.
    library.set(library.currentActivity, LibraryActivity::scanning());
    EXPECT_EQ(text(u"placeholderTitle"_s), u"Looking for decks…"_s);
    EXPECT_EQ(text(u"activityText"_s), u"Checking your folders for new decks…"_s);
}

TEST_F(SearchWindowTest, InspectorShowsTheSlideTheMatchAndTheNotes)
{
    show();
    search(u"alpha"_s);
    // This slide has "alpha" only in its notes, so the passage with the notes must appear and the
    // separate match excerpt must not.
    model().setSelection(SlideRef{DeckRecord::idFor(u"/d/Budget.pptx"_s), 2});
    QCoreApplication::processEvents();
    EXPECT_EQ(text(u"slideTitle"_s), u"Costs"_s);
    EXPECT_EQ(text(u"slidePlace"_s), u"Budget.pptx · Slide 2 of 2"_s);
    EXPECT_FALSE(shown(u"matchExcerpt"_s)) << "a notes hit shows only the notes";
    EXPECT_TRUE(shown(u"notesExcerpt"_s));
    EXPECT_TRUE(item(u"notesExcerpt"_s)->property("label").toString().startsWith(u"Found in"_s));
    EXPECT_TRUE(item(u"notesExcerpt"_s)->property("markup").toString().contains(u"presenter notes say"_s));
    EXPECT_FALSE(shown(u"warning"_s));

    // The deck is read again with other notes: the same slide and words show the new notes.
    const int before = model().resultsPublished();
    DeckRecord reread = testDeck(u"/d/Budget.pptx"_s, {u"Budget"_s, u"Costs"_s});
    reread.slides[1].notes = u"alpha moved to the appendix"_s;
    library.setDecks({testDeck(u"/d/Alpha.pdf"_s, {u"alpha one"_s, u"alpha two"_s, u"beta"_s}), reread});
    // No typing delay applies to a change in the library; work due at once is enough for the new
    // results.
    platform.fakeScheduler().advance(0);
    ASSERT_TRUE(waitFor([&] { return model().resultsPublished() > before; }));
    QCoreApplication::processEvents();
    // The selection is held as deck id and slide number, and the same path gives the same id, so
    // it survives the second reading.
    EXPECT_EQ(model().selection(), (SlideRef{reread.id, 2}));
    const QString markup = item(u"notesExcerpt"_s)->property("markup").toString();
    EXPECT_TRUE(markup.contains(u"moved to the appendix"_s)) << markup.toStdString();
    // "presenter" occurs only in the old notes; finding it here would mean that the earlier
    // excerpt was kept.
    EXPECT_FALSE(markup.contains(u"presenter"_s)) << markup.toStdString();

    model().setSelection(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(u"emptyText"_s), u"Select a slide"_s);
}

// The inspector shows the small stored picture first, then the slide drawn large on a worker.
TEST_F(SearchWindowTest, InspectorDrawsTheSelectedSlideLarge)
{
    show();
    search(u"alpha"_s);
    const SlideRef slide{DeckRecord::idFor(u"/d/Alpha.pdf"_s), 2};
    model().setSelection(slide);
    // The large picture is not there when the selection is set, so the test waits until the model
    // has it in its cache.
    ASSERT_TRUE(waitFor([&] { return model().cachedPreview(slide).has_value(); }));
    EXPECT_EQ(model().cachedPreview(slide)->width(), SearchModel::previewWidth);
    QCoreApplication::processEvents();
    // An Image does not load again while its source stays the same. The revision in the address
    // changes the source, so a newly drawn picture is fetched.
    EXPECT_TRUE(item(u"largePicture"_s)->property("source").toString().endsWith(u"?r=%1"_s.arg(model().previewRevision())));
}

TEST_F(SearchWindowTest, AddRowNamesTheFrontDeckForPresentationsOnly)
{
    // Both answers are set before the window opens, because the front deck is asked for without
    // the test doing anything more; the reply is then waited for.
    library.running = true;
    library.frontDeckAnswer = u"Quarterly review"_s;
    show();
    ASSERT_TRUE(waitFor([&] { return model().frontDeck().has_value(); }));
    // "costs" leads to the PowerPoint deck and "beta" to the PDF, so the two searches cover a deck
    // that can be added to and one that cannot.
    search(u"costs"_s);
    EXPECT_TRUE(shown(u"addRow"_s));
    EXPECT_EQ(item(u"addRow"_s)->property("title").toString(), u"Add to “Quarterly review”"_s);
    EXPECT_EQ(item(u"openRow"_s)->property("title").toString(), u"Open Deck"_s) << "a deck opens at its first slide";
    search(u"beta"_s);
    EXPECT_FALSE(shown(u"addRow"_s)) << "not for a PDF deck";
    EXPECT_EQ(item(u"openRow"_s)->property("title").toString(), u"Open Deck"_s);
}

TEST_F(SearchWindowTest, NoticeSymbolTellsFailureFromSuccess)
{
    show();
    // The items are read straight after each change without processing events, so a notice has to
    // reach them directly.
    library.set(library.currentNotice, std::optional(LibraryNotice{u"Copied slide 1 of Alpha"_s, false}));
    EXPECT_TRUE(shown(u"notice"_s));
    EXPECT_EQ(item(u"noticeSymbol"_s)->property("symbol").toString(), u"checkmark.circle"_s);
    library.set(library.currentNotice, std::optional(LibraryNotice{u"Couldn't copy the slide"_s, true}));
    EXPECT_EQ(item(u"noticeSymbol"_s)->property("symbol").toString(), u"exclamationmark.triangle"_s);
    library.clearNotice();
    EXPECT_FALSE(shown(u"notice"_s));
}

TEST_F(SearchWindowTest, DragAsksForTheSlidesFileAndOffersItAndItsPicture)
{
    show();
    const QString identity = model().selectionIdentity();
    // The file comes back with no mouse button down: the gesture is over, and no drag starts
    // (one would hold this test in its event loop).
    library.dragAnswer = SlideDragFile{u"/tmp/Drag/slide.png"_s, QByteArray("\x89PNG")};
    controller->viewModel()->drag(identity, nullptr);
    ASSERT_EQ(library.dragged.size(), 1u);
    EXPECT_EQ(library.dragged.front().identity(), identity);
    controller->viewModel()->drag(u"no such slide"_s, nullptr);
    EXPECT_EQ(library.dragged.size(), 1u) << "nothing is drawn for a slide the window does not show";

    // No drag takes this data over, so the test owns it and frees it. It offers the file's address
    // and the PNG bytes side by side, for targets that accept only one of them.
    std::unique_ptr<QMimeData> data(SearchViewModel::dragData(*library.dragAnswer));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(u"/tmp/Drag/slide.png"_s)});
    EXPECT_EQ(data->data(u"image/png"_s), QByteArray("\x89PNG"));
}

TEST(SlideThumbView, MarksSitOverTheWordsOfTheDrawnPicture)
{
    FakeClock clock;
    FakeScheduler scheduler{clock};
    FakeSearchLibrary library;
    // 1600 by 900 has the same shape as the 400 by 225 thumbnail, so the picture fills it with no
    // margin to add to the marks. The expected numbers are those of the MarkGeometry test, which
    // uses the same rectangle and size.
    library.thumbnailPicture = QImage(1600, 900, QImage::Format_RGB32);
    library.thumbnailPicture.fill(Qt::white);
    SearchModel model(library, scheduler, clock);
    SearchViewModel view(model);
    // Declared after the library, the model and the view, so that the window and its engine are
    // destroyed before the objects QML refers to.
    QQuickView window;
    KitViews::prepare(*window.engine());
    // The engine takes ownership of the provider, so it is not deleted here.
    window.engine()->addImageProvider(u"folivo"_s, new FolivoImages(library, model));
    window.setInitialProperties({{u"view"_s, QVariant::fromValue(&view)}});
    QQmlComponent component(window.engine());
    component.setData("import QtQuick\nimport Folivo\nItem { width: 400; height: 225\n"
                      "  required property SearchViewModel view\n"
                      "  SlideThumb { objectName: \"thumb\"; width: 400; height: 225; view: parent.view\n"
                      "    source: \"image://folivo/thumb/deck/1\"; highlights: [Qt.rect(0.1, 0.2, 0.3, 0.05)] } }",
                      QUrl());
    // The view is a required property and has to be given at creation; without it the component
    // yields no object.
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{u"view"_s, QVariant::fromValue(&view)}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto *thumb = root->findChild<QQuickItem *>(u"thumb"_s);
    // The picture arrives through the image provider, so the marks are looked up only once it is
    // there.
    ASSERT_TRUE(waitFor([&] { return thumb->property("hasPicture").toBool(); }));
    // The marks are made by a repeater, so they are looked up through the item tree; findChild()
    // follows object parents and could miss them.
    QQuickItem *mark = findItem(thumb, u"mark"_s);
    ASSERT_TRUE(mark);
    EXPECT_DOUBLE_EQ(mark->width(), 124);
    EXPECT_DOUBLE_EQ(mark->height(), 13.25);
    EXPECT_DOUBLE_EQ(mark->x() + mark->width() / 2, 100);
    EXPECT_DOUBLE_EQ(mark->y() + mark->height() / 2, 50.625);
}
