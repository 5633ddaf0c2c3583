#include "FakePlatform.h"
#include "ItemTree.h"
#include "KitViews.h"
#include "LabrioApp.h"
#include "LabrioTool.h"
#include "QtPrinters.h"
#include "SettingsStore.h"
#include "SuiteContext.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// Only the kit's and Labrio's views, so these tests do not wait on other modules.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(LabrioPlugin)

using namespace Qt::StringLiterals;

namespace {

// The panel drawn offscreen over a real engine on fakes: the suite's tool, or the stand-alone
// app's engine.
class LabrioPanelTest : public ::testing::Test
{
protected:
    LabrioPanelTest()
    {
        KitViews::prepare(qml);
        platform.fakeScreenshots().folderList = {shots()};
        QDir().mkpath(shots());
        platform.fakeTextRecognizer().answer = [this](const QImage &image) {
            if (blank)
                return TextRecognizer::Engine::Result{};
            // Each picture's width picks its text, so every shot gets a name of its own.
            return TextRecognizer::Engine::Result{{{u"Harbour Report %1"_s.arg(image.width()), 0.9, QRect(0, 0, 10, 4)}}, {}};
        };
    }

    QString home() const { return platform.fakePaths().userFolder(Paths::UserFolder::Home); }
    QString shots() const { return home() + u"/Pictures/Screenshots"_s; }

    // A new screenshot saved and seen; read and named unless `read` is false.
    void takeShot(int width, bool read = true)
    {
        QImage image(width, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(shots() + u"/Screenshot %1.png"_s.arg(width)));
        platform.fakeFolderWatcher().fire(shots());
        platform.fakeScheduler().advance(ShotEngine::scanDelay + ShotEngine::stabilityInterval);
        if (read)
            platform.fakeTextRecognizer().runPending();
    }

    QQuickItem *load(const QVariantMap &properties)
    {
        view = std::make_unique<QQuickView>(&qml, nullptr);
        view->setInitialProperties(properties);
        view->setSource(QUrl(u"qrc:/qt/qml/Labrio/qml/PanelView.qml"_s));
        EXPECT_EQ(view->status(), QQuickView::Ready)
            << (view->errors().isEmpty() ? std::string() : view->errors().first().toString().toStdString());
        view->show();
        QCoreApplication::processEvents();
        return view->rootObject();
    }
    // The visible items under the panel named `name`, in the order they are drawn (delegates are
    // found through the item tree, not as QObject children).
    QList<QQuickItem *> shown(const QString &name) const
    {
        QCoreApplication::processEvents();
        return ItemTree::named(view->rootObject(), name);
    }
    // The texts of every visible item.
    QStringList texts() const
    {
        QCoreApplication::processEvents();
        return ItemTree::texts(view->rootObject());
    }

    FakePlatform platform;
    bool blank = false;
    QQmlEngine qml;
    std::unique_ptr<QQuickView> view;
};

TEST_F(LabrioPanelTest, AnEmptyHistoryShowsHowToTryIt)
{
    LabrioTool tool(platform);
    ASSERT_EQ(tool.panel(), QUrl(u"qrc:/qt/qml/Labrio/qml/PanelView.qml"_s));
    QQuickItem *panel = load({{u"tool"_s, QVariant::fromValue(&tool)}});
    EXPECT_EQ(panel->property("engine").value<ShotEngine *>(), tool.engine());
    // Coming on screen, the panel asked the engine to watch.
    EXPECT_TRUE(tool.engine()->isWatching());
    EXPECT_EQ(shown(u"emptyState"_s).size(), 1);
    EXPECT_TRUE(texts().contains(u"Take a screenshot to try it"_s));
    EXPECT_FALSE(texts().contains(u"Recently renamed"_s));
    EXPECT_TRUE(texts().contains(u"Watching for new screenshots"_s));
    EXPECT_TRUE(texts().contains(u"~/Pictures/Screenshots"_s));
    EXPECT_TRUE(shown(u"skippedNote"_s).isEmpty());
}

TEST_F(LabrioPanelTest, ShowsTheFiveNewestRenamesAndCtrlZUndoesTheNewest)
{
    LabrioTool tool(platform);
    tool.activate();
    for (int width = 101; width <= 107; ++width)
        takeShot(width);
    ASSERT_EQ(tool.engine()->history().size(), 7);
    load({{u"tool"_s, QVariant::fromValue(&tool)}});

    const QList<QQuickItem *> rows = shown(u"recordRow"_s);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(shown(u"rowDivider"_s).size(), 4);
    EXPECT_TRUE(shown(u"emptyState"_s).isEmpty());
    EXPECT_TRUE(texts().contains(u"Recently renamed"_s));
    const QStringList all = texts();
    const auto at = [&](const QString &text) { return all.indexOf(text); };
    // The same text names every shot, so the names are numbered in the order they came.
    EXPECT_GE(at(u"harbour-report-7.png"_s), 0) << all.join(u" | "_s).toStdString();
    EXPECT_LT(at(u"harbour-report-7.png"_s), at(u"harbour-report-6.png"_s)); // newest first
    EXPECT_EQ(at(u"harbour-report-2.png"_s), -1);
    EXPECT_EQ(shown(u"undoButton"_s).size(), 5);

    view->requestActivate();
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(shots() + u"/Screenshot 107.png"_s));
    EXPECT_FALSE(QFile::exists(shots() + u"/harbour-report-7.png"_s));
    EXPECT_TRUE(tool.engine()->history().constFirst().undone);
    EXPECT_TRUE(texts().contains(u"Name restored"_s));
    EXPECT_TRUE(texts().contains(u"Screenshot 107.png"_s));
    EXPECT_EQ(shown(u"undoButton"_s).size(), 4);
    // An undone newest row has nothing more to undo; the next row keeps its name.
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(shots() + u"/harbour-report-6.png"_s));
}

TEST_F(LabrioPanelTest, ALongOldNameLosesItsMiddleAndKeepsItsExtensionAndTheTime)
{
    LabrioTool tool(platform);
    tool.activate();
    const QString longName = u"Screenshot from 2026-10-15 10-42-17 of the quarterly revenue dashboard 301.png"_s;
    QImage image(301, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(shots() + u"/"_s + longName));
    platform.fakeFolderWatcher().fire(shots());
    platform.fakeScheduler().advance(ShotEngine::scanDelay + ShotEngine::stabilityInterval);
    platform.fakeTextRecognizer().runPending();
    ASSERT_EQ(tool.engine()->history().size(), 1);
    // The whole line still reads as one for anyone who takes the row's data as it stands.
    EXPECT_TRUE(tool.engine()->recent().constFirst().toMap().value(u"detail"_s).toString().startsWith(u"was "_s + longName));
    takeShot(102); // a short old name beside it
    load({{u"tool"_s, QVariant::fromValue(&tool)}});

    const QList<QQuickItem *> olds = shown(u"recordWasName"_s);
    const QList<QQuickItem *> times = shown(u"recordSince"_s);
    ASSERT_EQ(olds.size(), 2);
    ASSERT_EQ(times.size(), 2);
    QQuickItem *cut = olds.at(1);
    EXPECT_EQ(cut->property("fileName").toString(), longName);
    EXPECT_TRUE(cut->property("cut").toBool());
    const QString line = cut->property("text").toString();
    EXPECT_TRUE(line.startsWith(u"Screenshot"_s)) << line.toStdString();
    EXPECT_TRUE(line.endsWith(u"\u2026rd 301.png"_s)) << line.toStdString();
    // The time follows the name whole, inside the row.
    const QString when = times.at(1)->property("text").toString();
    EXPECT_TRUE(when.startsWith(u"\u00b7 "_s)) << when.toStdString();
    EXPECT_FALSE(when.contains(u"\u2026"_s));
    const QRectF timeBox = times.at(1)->mapRectToScene(QRectF(0, 0, times.at(1)->width(), times.at(1)->height()));
    EXPECT_LE(timeBox.right(), view->rootObject()->width());
    EXPECT_GE(timeBox.left(), cut->mapRectToScene(QRectF(0, 0, cut->width(), 1)).right());
    // A short old name is whole, with the time just after it rather than at the row's end.
    EXPECT_EQ(olds.at(0)->property("text").toString(), u"Screenshot 102.png"_s);
    EXPECT_FALSE(olds.at(0)->property("cut").toBool());
    EXPECT_LT(times.at(0)->mapToScene(QPointF(0, 0)).x(), timeBox.left());
}

TEST_F(LabrioPanelTest, TheTitleSaysReadingWhileAShotIsReadEvenWhenPaused)
{
    LabrioApp app(platform);
    app.didFinishLaunching();
    load({{u"engine"_s, QVariant::fromValue(&app.engine())}});
    auto *title = shown(u"stateTitle"_s).value(0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(app.traySymbol(), QString()); // the descriptor's viewfinder
    EXPECT_EQ(LabrioTool::descriptor().standAlone.traySymbol, u"camera.viewfinder"_s);

    takeShot(300, false);
    ASSERT_EQ(app.engine().working(), 1);
    app.engine().setPaused(true);
    EXPECT_EQ(title->property("text").toString(), u"Reading screenshot…"_s);
    EXPECT_EQ(app.traySymbol(), u"text.viewfinder"_s);

    platform.fakeTextRecognizer().runPending();
    EXPECT_EQ(title->property("text").toString(), u"Paused"_s);
    EXPECT_EQ(app.traySymbol(), QString());
}

TEST_F(LabrioPanelTest, AShotWithoutTextLeavesANote)
{
    LabrioTool tool(platform);
    tool.activate();
    blank = true;
    load({{u"tool"_s, QVariant::fromValue(&tool)}});
    takeShot(300);
    ASSERT_EQ(shown(u"skippedNote"_s).size(), 1);
    EXPECT_TRUE(texts().contains(u"Kept Screenshot 300.png: no readable text"_s));
}

TEST_F(LabrioPanelTest, ThePauseSwitchIsTheStandAloneAppsOwn)
{
    LabrioTool tool(platform);
    SuiteContext suite{LabrioTool::descriptor().app, [] { return true; }, [](bool) {}, true, [] {}};
    load({{u"tool"_s, QVariant::fromValue(&tool)}, {u"quilloSuite"_s, QVariant::fromValue(&suite)}});
    EXPECT_TRUE(shown(u"pauseSwitch"_s).isEmpty());

    LabrioApp app(platform);
    load({{u"engine"_s, QVariant::fromValue(&app.engine())}});
    const QList<QQuickItem *> switches = shown(u"pauseSwitch"_s);
    ASSERT_EQ(switches.size(), 1);
    EXPECT_TRUE(switches.constFirst()->property("checked").toBool());
    // The app keeps its choices in a store of its own, apart from the suite's tool.
    app.engine().setPaused(true);
    EXPECT_FALSE(switches.constFirst()->property("checked").toBool());
    EXPECT_EQ(platform.openSettings(LabrioTool::descriptor().standardDomain())->value(u"paused"_s), QJsonValue(true));
    EXPECT_FALSE(tool.engine()->paused());
}

TEST_F(LabrioPanelTest, SettingsStayOpenOverTheNoAccessPageAndStoreAtOnce)
{
    platform.fakeScreenshots().folderList = {home() + u"/Pictures/Shots"_s};
    LabrioTool tool(platform);
    QQuickItem *panel = load({{u"tool"_s, QVariant::fromValue(&tool)}});
    ASSERT_EQ(tool.engine()->status(), ShotEngine::Status::NoAccess);
    EXPECT_TRUE(texts().contains(u"Labrio can't see your screenshots"_s));
    EXPECT_TRUE(texts().contains(u"Try Again"_s));

    panel->setProperty("showingSettings", true);
    EXPECT_FALSE(texts().contains(u"Try Again"_s));
    EXPECT_TRUE(texts().contains(u"Screenshot folder"_s));
    auto *picker = shown(u"stylePicker"_s).value(0);
    ASSERT_NE(picker, nullptr);
    QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 1));
    EXPECT_EQ(tool.defaults().value(u"style"_s), QJsonValue(u"titleCase"_s));
    // No on-device language model here: the box cannot be changed and shows unticked, since no
    // model is used; the choice itself is kept for when one is installed.
    auto *model = shown(u"useLanguageModel"_s).value(0);
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->isEnabled());
    EXPECT_FALSE(model->property("checked").toBool());
    EXPECT_TRUE(tool.engine()->useAppleIntelligence());

    panel->setProperty("showingSettings", false);
    EXPECT_TRUE(texts().contains(u"Try Again"_s));
    // The folder appears; Try Again watches it.
    QDir().mkpath(home() + u"/Pictures/Shots"_s);
    QMetaObject::invokeMethod(shown(u"tryAgain"_s).value(0), "clicked");
    EXPECT_EQ(tool.engine()->status(), ShotEngine::Status::Watching);
    EXPECT_TRUE(texts().contains(u"Take a screenshot to try it"_s));
}

} // namespace
