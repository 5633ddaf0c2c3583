/*
 * Drives the panel window through its QML scene and a real Suite over a fake platform and login
 * item, and checks what a user would meet after each step. The fixture builds the fakes and the
 * suite first, hands them to the root item as initial properties and only then loads the scene.
 * Tests change the route or press keys, call settle() so that bindings and layout catch up, and
 * then read the route or the items' properties. Warnings from the QML engine are collected on the
 * side by a message handler that stays installed as long as the fixture lives.
 */
#include "FakeLoginItem.h"
#include "FakePlatform.h"
#include "ItemTree.h"
#include "KitViews.h"
#include "LoginItemSwitch.h"
#include "OlderApps.h"
#include "QtPrinters.h"
#include "QuilloAppContext.h"
#include "SettingsStore.h"
#include "Suite.h"
#include "SuiteFactory.h"
#include "ToolModule.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include "QuilloQmlPlugins.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The suite's panel window with the nine real tools over fakes, as the tray shows it.
namespace {

// Every warning the QML engine gives while a test runs (binding loops, type errors, failed loads).
class QmlWarnings
{
public:
    // Qt has one message handler for the whole process and it is a plain function pointer, so what
    // it needs is kept in static members. Only one QmlWarnings may exist at a time: a second would
    // save handle() itself as the previous handler and call it without end.
    QmlWarnings() { s_previous = qInstallMessageHandler(&QmlWarnings::handle); }
    ~QmlWarnings() { qInstallMessageHandler(s_previous); }

    QStringList taken()
    {
        QMutexLocker lock(&s_mutex);
        return std::exchange(s_messages, {});
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QLatin1StringView category(context.category ? context.category : "");
        const bool fromQml = category.startsWith("qml"_L1) || category.startsWith("js"_L1) || message.contains(u".qml"_s)
            || message.contains(u"QML"_s);
        if (type != QtDebugMsg && type != QtInfoMsg && fromQml) {
            QMutexLocker lock(&s_mutex);
            s_messages << message;
        }
        // Forwarded after the lock's scope has ended, so the earlier handler never runs while the
        // mutex is held.
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_messages;
};

// Rows made by a Repeater are the layout's visual children only.
QQuickItem *itemNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

class SuitePanelViewTest : public ::testing::Test
{
protected:
    SuitePanelViewTest()
        : store(platform.openSettings(u"org.quillo.quillo"_s))
        , suite(SuiteFactory::tools(platform), *store, platform.clock())
        , loginSwitch(loginItem, u"Quillo"_s)
        , context(QuilloApp::quillo(), &loginSwitch)
    {
        applications = platform.fakePaths().dataHome() + u"/applications"_s;
        QDir().mkpath(applications);
        // The catalogue is pointed at this folder before OlderApps is made, so that it works on
        // the test's own entries from the start.
        platform.fakeAppCatalog().folders = {applications};
        older = std::make_unique<OlderApps>(platform);
        KitViews::prepare(engine);
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        // Set before the source is loaded, because initial properties are applied while the root
        // item is created; setting them later would leave the first bindings without a suite.
        view->setInitialProperties({{u"suite"_s, QVariant::fromValue(&suite)},
                                    {u"quilloApp"_s, QVariant::fromValue(&context)},
                                    {u"older"_s, QVariant::fromValue(older.get())},
                                    {u"reduceMotion"_s, true}});
        view->setSource(QUrl(u"qrc:/qt/qml/Quillo/qml/SuitePanelWindow.qml"_s));
    }
    ~SuitePanelViewTest() override
    {
        // The view goes first, so no binding is left to react while the suite shuts down.
        view.reset();
        suite.willTerminate();
    }

    // Lays the page out and draws it, as a frame on screen would.
    void settle()
    {
        // A frame can change sizes or post events that only the next one handles, so one round may
        // not be enough to come to rest.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            view->grabWindow();
        }
    }
    QQuickItem *root() const { return view->rootObject(); }
    // The user turns to another window and the panel closes.
    void closePanel()
    {
        other.show();
        other.requestActivate();
        // Waits for both windows to report the change of focus, since the window system answers
        // activation requests later; hiding before that would skip the loss of focus a user
        // causes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActive() && !view->isActive(); }, 5000));
        view->hide();
    }
    void install(const QString &slug)
    {
        QFile entry(applications + u"/org.quillo."_s + slug + u".desktop"_s);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=" + slug.toUtf8() + "\nExec=" + slug.toUtf8() + "\n");
    }

    // Declared first, so the handler is in place before the engine and the view exist and is
    // removed after they are gone.
    QmlWarnings warnings;
    FakePlatform platform;
    std::unique_ptr<SettingsStore> store;
    Suite suite;
    FakeLoginItem loginItem;
    LoginItemSwitch loginSwitch;
    QuilloAppContext context;
    QString applications;
    std::unique_ptr<OlderApps> older;
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;
    QWindow other;
};

TEST_F(SuitePanelViewTest, VisitsEveryPageWithoutAQmlWarning)
{
    ASSERT_EQ(view->status(), QQuickView::Ready);
    view->show();
    settle();
    // Passes through home between tools, so each tool's page is entered from home and left again,
    // not swapped directly for the next one.
    const auto visitAll = [&] {
        suite.goHome();
        settle();
        suite.openSettings();
        settle();
        for (ToolModule *tool : suite.tools()) {
            suite.openTool(tool->id());
            settle();
            suite.goHome();
            settle();
        }
    };
    visitAll(); // every tool off
    for (ToolModule *tool : suite.tools()) {
        // Turned on from its own page, as the "Turn On" button does, then every page again.
        suite.openTool(tool->id());
        settle();
        suite.setOn(true, tool);
        settle();
    }
    visitAll();
    for (ToolModule *tool : suite.tools()) {
        suite.openTool(tool->id());
        settle();
        suite.setOn(false, tool);
        settle();
    }
    suite.openTool(u"nothing"_s); // a route to no tool shows home
    settle();
    EXPECT_EQ(warnings.taken(), QStringList());
}

TEST_F(SuitePanelViewTest, EscapeOnEveryToolPageGoesBackHome)
{
    view->show();
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isActive(); }, 5000));
    settle();
    QStringList withSettings;
    for (const bool on : {false, true}) {
        for (ToolModule *tool : suite.tools()) {
            suite.openTool(tool->id());
            settle();
            // Sets the state only where it differs, so the first pass covers each tool off and the
            // second each tool on, whatever state it began in.
            if (suite.isOn(tool) != on) {
                suite.setOn(on, tool);
                settle();
            }
            ASSERT_EQ(suite.route(), Suite::Route::tool(tool->id()));
            // In the tool's settings Escape is their Done: it closes them and stays on the page.
            const QList<QQuickItem *> headers
                = ItemTree::visible(root(), [](QQuickItem *item) { return item->property("showsSettings").toBool(); });
            // Settings are tried only with the tool on. With no such header, or more than one, the
            // tool is left out of withSettings and the count after the loops fails.
            if (on && headers.size() == 1) {
                QQuickItem *header = headers.constFirst();
                QMetaObject::invokeMethod(header, "settingsToggled");
                settle();
                ASSERT_TRUE(header->property("showingSettings").toBool()) << tool->id().toStdString();
                QTest::keyClick(view.get(), Qt::Key_Escape);
                settle();
                EXPECT_FALSE(header->property("showingSettings").toBool()) << tool->id().toStdString() << " settings";
                EXPECT_EQ(suite.route(), Suite::Route::tool(tool->id())) << tool->id().toStdString() << " settings";
                withSettings << tool->id();
            }
            QTest::keyClick(view.get(), Qt::Key_Escape);
            settle();
            EXPECT_EQ(suite.route(), Suite::Route::hub()) << tool->id().toStdString() << (on ? " on" : " off");
        }
    }
    // Every tool has settings behind its gear.
    EXPECT_EQ(withSettings.size(), qsizetype(suite.tools().size())) << withSettings.join(u", "_s).toStdString();
    suite.openSettings();
    settle();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(suite.route(), Suite::Route::hub());
}

TEST_F(SuitePanelViewTest, OlderCopiesAreLookedForEachTimeThePanelOpens)
{
    view->show();
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isActive(); }, 5000));
    settle();
    EXPECT_TRUE(older->entries().empty());

    // A stand-alone copy installed while the panel is closed shows when it opens again, on the
    // same page, not only when a page is made.
    closePanel();
    install(u"pristo"_s);
    view->show();
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isActive(); }, 5000));
    // Read as soon as the window is active, without settle() or a change of route, so the search
    // has to come from the panel's opening.
    ASSERT_EQ(older->entries().size(), 1u);
    // The entry file says Name=pristo in lower case, so the capital shows that the listed name is
    // not the file's text taken as it stands.
    EXPECT_EQ(older->entries().front().name, u"Pristo"_s);

    suite.openSettings();
    settle();
    closePanel();
    QFile::remove(applications + u"/org.quillo.pristo.desktop"_s);
    view->show();
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isActive(); }, 5000));
    EXPECT_TRUE(older->entries().empty());
    EXPECT_EQ(warnings.taken(), QStringList());
}

TEST_F(SuitePanelViewTest, APanelTallerThanItsRoomScrollsAndShowsTheSelectedRow)
{
    view->show();
    settle();
    const qreal full = root()->height();
    // The limit of 300 used below has an effect only if the page is naturally taller than that.
    ASSERT_GT(full, 300);
    auto *scroll = root()->findChild<QQuickItem *>(u"panelScroll"_s);
    ASSERT_TRUE(scroll);

    root()->setProperty("maximumHeight", 300);
    settle();
    EXPECT_EQ(root()->height(), 300);
    EXPECT_EQ(view->height(), 300);
    EXPECT_EQ(scroll->property("contentHeight").toReal(), full);
    EXPECT_TRUE(scroll->property("interactive").toBool());

    // The arrow keys select the last tool: the list scrolls until its row is in view.
    for (size_t i = 0; i < suite.tools().size(); ++i)
        suite.handleKey(Suite::KeyDownArrow, false);
    settle();
    QQuickItem *row = itemNamed(root(), u"toolRow:"_s + suite.tools().back()->id());
    ASSERT_TRUE(row);
    // Mapped into the scrolling item, whose content moves beneath it, y is counted from the
    // visible top edge: a row in view lies wholly between 0 and 300.
    const qreal top = row->mapToItem(scroll, QPointF(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LE(top + row->height(), 300);

    // With room enough, the panel is as tall as its page and nothing scrolls.
    root()->setProperty("maximumHeight", 0);
    // A maximum of 0 means no limit, so the height returns to the value measured at the start.
    settle();
    EXPECT_EQ(root()->height(), full);
    EXPECT_FALSE(scroll->property("interactive").toBool());
    EXPECT_EQ(scroll->property("contentY").toReal(), 0);
}

} // namespace
