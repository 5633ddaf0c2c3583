/*
 * The real QML pages are loaded in a view and used as a person would, by clicks and keys, with
 * fakes below them. A test first prepares the library's state, then loads the page, then finds
 * items by name and compares the texts on screen. Two tests build the whole tool in place of a
 * bare model, to check that its search window and folder dialog are connected. Clicks are followed
 * by event processing, and whatever takes longer is awaited with waitFor.
 */
#include "FakeKeyEvents.h"
#include "FolivoPanelModel.h"
#include "FolderDialogAnswer.h"
#include "FolivoTool.h"
#include "FolivoViews.h"
#include "HotKey.h"
#include "ItemTree.h"
#include "KitViews.h"
#include "LibraryFixture.h"
#include "PanelPage.h"
#include "QtPrinters.h"
#include "SearchWindow.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// QML modules linked statically are not found by themselves; these macros pull in and register
// their plugins. They have to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(FolivoPlugin)

using namespace Qt::StringLiterals;

namespace {

// The panel drawn offscreen over a library on fakes.
class PanelViewTest : public LibraryTest
{
protected:
    // Doesn't build the library, unlike a fixture that needs it at once, so that a test can still
    // store the started flag or write decks beforehand.
    void SetUp() override
    {
        LibraryTest::SetUp();
        KitViews::prepare(engine);
    }

    QQuickItem *load()
    {
        // A test that needs the library earlier, to run a pass for example, has called make()
        // itself, and that library is kept.
        if (!library)
            make();
        model = std::make_unique<FolivoPanelModel>(*library, hotKey, prefs, platform);
        return show(QUrl(u"qrc:/qt/qml/Folivo/qml/PanelView.qml"_s), {{u"panel"_s, QVariant::fromValue(model.get())}});
    }
    QQuickItem *show(const QUrl &page, const QVariantMap &properties)
    {
        view = std::make_unique<QQuickView>(&engine, nullptr);
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a failure the caller still gets whatever root item there is.
        EXPECT_TRUE(PanelPage::open(*view, page, properties));
        return view->rootObject();
    }
    QStringList texts()
    {
        // Lets pending changes reach the items first; otherwise the texts could be those from
        // before the last action.
        QCoreApplication::processEvents();
        return ItemTree::texts(view->contentItem()); // popups included
    }
    QQuickItem *item(const char *name) const { return PanelPage::item(*view, QLatin1String(name)); }
    // Clicks the middle of the item, converted from its own coordinates to the scene's, which the
    // window expects. A failed ASSERT leaves only this function, so the test itself goes on.
    void click(const char *name)
    {
        QQuickItem *target = item(name);
        ASSERT_TRUE(target) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: the view goes first, then the model its page is
    // bound to, and the engine last.
    QQmlEngine engine;
    FakeKeyEvents keys;
    FakeSettingsStore prefs;
    HotKey hotKey{keys, prefs, platform.fakeScheduler()};
    std::unique_ptr<FolivoPanelModel> model;
    std::unique_ptr<QQuickView> view;
};

TEST_F(PanelViewTest, WelcomeThenCountsAfterStartIndexing)
{
    // Stored before load(), which builds the library here, so the page opens on the welcome.
    defaults.setValue(SlideLibrary::didStartKey, false);
    writePdfDeck(u"Roadmap.pdf"_s, 4);
    load();
    EXPECT_TRUE(texts().contains(u"Find any slide you've made"_s));
    EXPECT_TRUE(texts().contains(decks)); // the chosen folder, outside the home folder

    click("startIndexing");
    EXPECT_TRUE(library->started());
    // Indexing starts through the scheduler, so nothing runs until its clock moves. The pass
    // itself then has to be awaited.
    platform.fakeScheduler().advance(0.3);
    ASSERT_TRUE(waitFor([&] { return !library->running() && library->lastScan(); }));
    EXPECT_TRUE(texts().contains(u"4"_s));
    EXPECT_TRUE(texts().contains(u"slides"_s));
    EXPECT_TRUE(texts().contains(u"in 1 deck: 1 PDF"_s));
    EXPECT_TRUE(texts().contains(u"Check Now"_s));
    EXPECT_FALSE(texts().contains(u"Find any slide you've made"_s));
}

TEST_F(PanelViewTest, SettingsEscapeIsDoneAndRebuildAsksFirst)
{
    make();
    writePdfDeck(u"Roadmap.pdf"_s, 3);
    runPass();
    ASSERT_EQ(library->decks().size(), 1);
    QQuickItem *panel = load();
    view->requestActivate();

    panel->setProperty("showingSettings", true);
    EXPECT_TRUE(texts().contains(u"Add Folder…"_s));
    // The size is empty until measured, so the second condition keeps an empty text from passing
    // as a match.
    EXPECT_TRUE(waitFor([&] { return texts().contains(model->indexSize()) && !model->indexSize().isEmpty(); }));

    // First round: cancelling must leave the deck in place. The question has to be gone before the
    // next click, or it could still cover the button.
    click("rebuild");
    ASSERT_TRUE(waitFor([&] { return item("cancelRebuild") && item("cancelRebuild")->isVisible(); }));
    EXPECT_TRUE(texts().contains(u"Rebuild the index?"_s));
    click("cancelRebuild");
    EXPECT_EQ(library->decks().size(), 1);
    ASSERT_TRUE(waitFor([&] { return !item("cancelRebuild") || !item("cancelRebuild")->isVisible(); }));

    click("rebuild");
    ASSERT_TRUE(waitFor([&] { return item("confirmRebuild") && item("confirmRebuild")->isVisible(); }));
    click("confirmRebuild");
    EXPECT_TRUE(library->decks().empty());
    // Waits until the question has closed, so that Escape goes to the settings and isn't spent on
    // the question.
    ASSERT_TRUE(waitFor([&] { return !item("confirmRebuild") || !item("confirmRebuild")->isVisible(); }));

    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !panel->property("showingSettings").toBool(); }));
}

// Shows of the search window, counted.
class CountingWindow final : public SearchWindow
{
public:
    void show() override { ++shown; }
    // Hiding and toggling do nothing, so a search button that toggled the window would leave the
    // count at 0 and fail the test.
    void hide() override {}
    void toggle() override {}
    int shown = 0;
};

TEST_F(PanelViewTest, TheSuiteShowsTheToolsPanelWhoseSearchButtonShowsTheWindow)
{
    // Written to the tool's own defaults before the tool is built, so that its panel starts past
    // the welcome and has the search button.
    platform.openSettings(FolivoTool::descriptor().app.defaultsDomain())->setValue(SlideLibrary::didStartKey, true);
    FolivoTool tool(platform);
    auto window = std::make_unique<CountingWindow>();
    // Taken before the move. Handing over a unique_ptr doesn't move the object itself, so the
    // reference stays good for as long as the tool keeps the window.
    const CountingWindow &counted = *window;
    tool.setSearchWindow(std::move(window));

    ASSERT_TRUE(show(tool.panel(), {{u"tool"_s, QVariant::fromValue(&tool)}}));
    EXPECT_EQ(view->rootObject()->property("panel").value<QObject *>(), tool.panelModel());
    EXPECT_TRUE(texts().contains(u"Search Slides"_s));
    click("searchSlides");
    EXPECT_EQ(counted.shown, 1);
}

TEST_F(PanelViewTest, AddFolderAsksTheFolderDialogAndStoresTheChoiceUnderHome)
{
    FolivoTool tool(platform);
    // Connects the tool to the real folder dialog, which the panel model reaches through its
    // actions.
    FolivoViews::attach(tool, platform);
    const QString home = platform.fakePaths().userFolder(Paths::UserFolder::Home);
    ASSERT_TRUE(QDir(home).mkpath(u"Talks/2026"_s));
    // The new folder is compared against the list as it was, so the test doesn't depend on which
    // folders a fresh tool starts with.
    const QStringList before = tool.library().settings().folders;

    auto seen = std::make_shared<FolderDialogSeen>();
    // The answer is arranged first because addFolder() returns only after the dialog has closed.
    // `seen` is shared with it and holds the wording the dialog showed.
    answerFolderDialog(home + u"/Talks/2026"_s, seen);
    tool.panelModel()->addFolder();
    EXPECT_EQ(seen->prompt, u"Index"_s);
    EXPECT_EQ(seen->title, u"Choose folders with decks in them. Folivo reads them on this computer only."_s);
    EXPECT_EQ(tool.library().settings().folders, before + QStringList{u"~/Talks/2026"_s});

    // An empty answer stands for a cancelled dialog, which must leave the list with the one folder
    // added before.
    answerFolderDialog({}); // cancelled
    tool.panelModel()->addFolder();
    EXPECT_EQ(tool.library().settings().folders, before + QStringList{u"~/Talks/2026"_s});
}

} // namespace
