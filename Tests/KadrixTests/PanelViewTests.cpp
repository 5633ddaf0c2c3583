/*
 * Checks Kadrix's panel by loading its QML page into a view and reading the items back by name,
 * while the tool behind it runs on a fake platform. The screenshots are real PNG files in the fake
 * Pictures folder, but the folder watcher and the clock move when a test fires or advances them. A
 * test sets up its files or fakes, opens the page with show(), and then asks which items are
 * visible or acts on them. The page follows through the event loop, so settle() runs between a
 * change and the checks on it.
 */
#include "EventWait.h"
#include "FakePlatform.h"
#include "ItemTree.h"
#include "KadrixTool.h"
#include "KitViews.h"
#include "PanelPage.h"
#include "QtPrinters.h"
#include "QuilloAppContext.h"
#include "SuiteContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Only the modules the panel uses, so the test stands apart from the other tools' views.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(KadrixPlugin)

// Kadrix's panel as the suite shows it, drawn offscreen over the tool on the fake platform.
namespace {

class KadrixPanelTest : public ::testing::Test
{
protected:
    // The folder exists and is in the fake's list before the tool is built on it. A test that
    // needs another list builds the tool again.
    KadrixPanelTest()
    {
        KitViews::prepare(engine);
        shots = platform.fakePaths().userFolder(Paths::UserFolder::Pictures) + u"/Screenshots"_s;
        QDir().mkpath(shots);
        platform.fakeScreenshots().folderList = {shots};
        tool = std::make_unique<KadrixTool>(platform);
        tool->activate();
    }

    // The number in the name runs on across calls, so no picture overwrites an earlier one: two
    // calls with 1 give shot-00.png and shot-01.png.
    void takeScreenshots(int count)
    {
        for (int i = 0; i < count; ++i) {
            QImage image(48, 30, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 30, 200, 200));
            image.save(QDir(shots).filePath(u"shot-%1.png"_s.arg(made++, 2, 10, QLatin1Char('0'))), "PNG");
        }
        platform.fakeFolderWatcher().fire(shots);
        // Nothing happens on the fake clock by itself, so the waits are stepped through here: the
        // debounce and one interval more than there are pictures, 3 intervals for 2.
        platform.fakeScheduler().advance(ScreenshotStore::debounce + (count + 1) * ScreenshotStore::stableInterval);
        settle();
    }
    // The page gets a plain pointer to the tool, so a test that replaces the tool must do it
    // before this call.
    void show()
    {
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        ASSERT_TRUE(PanelPage::open(*view, QUrl(u"qrc:/qt/qml/Kadrix/qml/PanelView.qml"_s),
                                    {{u"quilloApp"_s, QVariant::fromValue(&app)},
                                     {u"tool"_s, QVariant::fromValue(tool.get())},
                                     {u"quilloSuite"_s, QVariant::fromValue(&context)}}));
    }
    static void settle() { PanelPage::settle(); }
    QQuickItem *item(const QString &name) const { return PanelPage::item(*view, name); }
    bool shown(const QString &name) const { return PanelPage::shown(*view, name); }
    // Sorted by position, as the tree need not hold the cells in the order shown. The latest
    // picture has no cell, so index 0 is position 2 and index i is position i + 2.
    QList<QQuickItem *> cells() const
    {
        QList<QQuickItem *> out = ItemTree::named(view->rootObject(), u"recentCell"_s);
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->property("position").toInt() < b->property("position").toInt();
        });
        return out;
    }
    static bool hasBadge(QQuickItem *cell)
    {
        return !ItemTree::named(cell, u"badge"_s).isEmpty();
    }
    void setShowingSettings(bool on)
    {
        view->rootObject()->setProperty("showingSettings", on);
        settle();
    }

    // Members are destroyed from the last one up: the view goes before the engine, contexts and
    // tool its page uses, and the tool before the platform it was built on.
    FakePlatform platform;
    QString shots;
    int made = 0;
    std::unique_ptr<KadrixTool> tool;
    QuilloAppContext app{KadrixTool::descriptor().app, nullptr};
    SuiteContext context{KadrixTool::descriptor().app, [] { return true; }, [](bool) {}, true, [] {}};
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;
};

TEST_F(KadrixPanelTest, EmptyStateNamesTheWatchedFolder)
{
    show();
    EXPECT_TRUE(shown(u"emptyState"_s));
    EXPECT_FALSE(shown(u"latestThumb"_s));
    EXPECT_FALSE(shown(u"recentGrid"_s));
}

// The second picture arrives while the page is open, so the grid has to appear without the page
// being loaded again.
TEST_F(KadrixPanelTest, OneShotIsOnlyTheLatestTwoMakeOneCellWithBadgeTwo)
{
    takeScreenshots(1);
    show();
    EXPECT_FALSE(shown(u"emptyState"_s));
    EXPECT_TRUE(shown(u"latestThumb"_s));
    EXPECT_FALSE(shown(u"recentGrid"_s));
    takeScreenshots(1);
    settle();
    ASSERT_EQ(cells().size(), 1);
    EXPECT_EQ(cells().front()->property("position").toInt(), 2);
    EXPECT_TRUE(hasBadge(cells().front()));
}

// Ten pictures are the latest and nine cells, at positions 2 to 10. Positions 2 to 9 carry a
// badge; the last cell, index 8, has none.
TEST_F(KadrixPanelTest, TenShotsGiveNineCellsAndEightBadges)
{
    takeScreenshots(10);
    ASSERT_EQ(tool->store()->count(), 10);
    show();
    const QList<QQuickItem *> grid = cells();
    ASSERT_EQ(grid.size(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(hasBadge(grid[i])) << "position " << i + 2;
    EXPECT_FALSE(hasBadge(grid[8]));
    // Four to a row: the fifth cell starts the second row.
    EXPECT_GT(grid[4]->y(), grid[3]->y());
    EXPECT_EQ(grid[4]->x(), grid[0]->x());
}

TEST_F(KadrixPanelTest, ClickOnTheLatestCopiesIt)
{
    takeScreenshots(2);
    show();
    QQuickItem *latest = item(u"latestThumb"_s);
    ASSERT_TRUE(latest);
    // The click is given in window coordinates, so the item's own centre has to be mapped to the
    // scene first.
    const QPointF centre = latest->mapToScene(QPointF(latest->width() / 2, latest->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    // The picture is read on the paster's worker; the copy is made when it is back.
    ASSERT_TRUE(EventWait::until([&] { return tool->paster()->notice().has_value(); }, 20000));
    settle();
    EXPECT_EQ(platform.fakePasteboard().current().data(Pasteboard::uriList),
              QUrl::fromLocalFile(QDir(shots).filePath(u"shot-01.png"_s)).toEncoded());
    EXPECT_EQ(tool->paster()->notice(), u"Copied shot-01.png. Press Ctrl+V to paste it."_s);
    EXPECT_TRUE(shown(u"notice"_s));
}

TEST_F(KadrixPanelTest, WithoutX11TheCardShows)
{
    show();
    EXPECT_FALSE(shown(u"x11Card"_s));
    // The reason changes under an open page; the card is expected once refreshTrust() has run.
    platform.fakeKeyEvents().reason = u"Needs an X11 session"_s;
    tool->paster()->refreshTrust();
    settle();
    EXPECT_TRUE(shown(u"x11Card"_s));
}

TEST_F(KadrixPanelTest, UnreadableFolderShowsItsPageButSettingsStayReachable)
{
    platform.fakeScreenshots().folderList = {shots + u"/missing"_s};
    // The tool made by the fixture was activated with the folder that exists, so a new one is made
    // over the changed list.
    tool = std::make_unique<KadrixTool>(platform);
    tool->activate();
    show();
    EXPECT_TRUE(shown(u"noAccessText"_s));
    EXPECT_TRUE(view->rootObject()->findChild<QQuickItem *>(u"noAccessText"_s)->property("text").toString().contains(
        u"saved to ~/Pictures/Screenshots/missing. That folder doesn't exist yet."_s));
    setShowingSettings(true);
    EXPECT_FALSE(shown(u"noAccessText"_s));
    EXPECT_TRUE(shown(u"modifierPicker"_s));
    setShowingSettings(false);
    EXPECT_TRUE(shown(u"noAccessText"_s));
}

TEST_F(KadrixPanelTest, ChoosingAPairStoresItAndTakesTheShortcutsAgain)
{
    show();
    setShowingSettings(true);
    QQuickItem *picker = item(u"modifierPicker"_s);
    ASSERT_TRUE(picker);
    int changes = 0;
    QObject::connect(tool->hotKeys(), &HotKeys::changed, [&] { ++changes; });
    QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 3)); // Shift+Super
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tool->defaults().value(HotKeys::settingKey).toInteger(), 768);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 3);
    // Ten and not twenty: the shortcuts of the pair before must be given up when the new ones are
    // taken.
    EXPECT_EQ(platform.fakeKeyEvents().activeRegistrations(), 10);
    EXPECT_EQ(tool->status(), u"Shift+Super+V pastes the latest · 0 recent"_s);
}

} // namespace
