/*
 * Loads Tabulo's panel view into a QQuickView and judges it by the texts in its item tree, then
 * drives the rules window and the stand-alone app from C++. A panel test puts files on the
 * temporary Desktop, loads the view with a cleaner or a tool as its initial property, changes
 * state and reads the texts again. The rules window and app tests need no panel: they compare the
 * objects, stores and settings that two callers share or keep apart.
 */
#include "ItemTree.h"
#include "KitViews.h"
#include "QuilloAppContext.h"
#include "RulesEditorModel.h"
#include "RulesWindow.h"
#include "TabuloApp.h"
#include "TabuloTestFolder.h"
#include "TabuloTool.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

// Only the kit's and Tabulo's views, so these tests do not wait on other modules.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(TabuloPlugin)

using namespace Qt::StringLiterals;

namespace {

class TabuloPanelTest : public TabuloTestFolder
{
protected:
    void SetUp() override { KitViews::prepare(engine); }

    // The returned root item belongs to the view and lives until the next load() or the end of the
    // test. A failed load is reported with its first QML error.
    QQuickItem *load(QVariantMap properties)
    {
        view = std::make_unique<QQuickView>(&engine, nullptr);
        // Set before the source, because setSource() creates the root item and reads these values
        // then.
        view->setInitialProperties(properties);
        view->setSource(QUrl(u"qrc:/qt/qml/Tabulo/qml/PanelView.qml"_s));
        EXPECT_EQ(view->status(), QQuickView::Ready) << (view->errors().isEmpty() ? std::string()
                                                                                  : view->errors().first().toString().toStdString());
        view->show();
        QCoreApplication::processEvents();
        return view->rootObject();
    }
    // Pending events run first, so changes QML has deferred are in the tree before it is read.
    // Call load() before this, since the view is null until then.
    QStringList texts()
    {
        QCoreApplication::processEvents();
        return ItemTree::texts(view->rootObject());
    }

    QQmlEngine engine;
    // Declared after the engine so that it is destroyed first; both go before the base fixture's
    // cleaner, which the panel points to.
    std::unique_ptr<QQuickView> view;
};

TEST_F(TabuloPanelTest, ShowsTheCleanViewTheSettingsOrTheNoAccessView)
{
    write(desk("a.png"));
    write(desk("b.pdf"));
    QQuickItem *panel = load({{u"cleaner"_s, QVariant::fromValue(&cleaner())}});
    // Coming on screen, the folder was scanned.
    EXPECT_TRUE(texts().contains(u"2 files to put away"_s));
    EXPECT_TRUE(texts().contains(u"Clean Desktop"_s));
    EXPECT_TRUE(texts().contains(u"~/Desktop"_s));
    EXPECT_FALSE(texts().contains(u"Edit Rules\u2026"_s));

    // The settings take the place of the clean view, so the button's text must go when the rules'
    // text comes.
    panel->setProperty("showingSettings", true);
    EXPECT_TRUE(texts().contains(u"Edit Rules\u2026"_s));
    EXPECT_TRUE(texts().contains(u"Files that match no rule stay in Desktop."_s));
    EXPECT_FALSE(texts().contains(u"Clean Desktop"_s));

    panel->setProperty("showingSettings", false);
    // This folder is never created. The view takes its name from the last part of the path, hence
    // "Gone" in the texts below.
    cleaner().setSource(home() + u"/Gone"_s);
    EXPECT_TRUE(texts().contains(u"Tabulo can't see your Gone folder"_s));
    EXPECT_TRUE(texts().contains(u"Try Again"_s));
    EXPECT_FALSE(texts().contains(u"Clean Gone"_s));
    EXPECT_TRUE(texts().contains(u"~/Gone"_s)); // the source bar stays, to pick another folder
}

TEST_F(TabuloPanelTest, TheSuiteHandsTheToolAndThePanelFindsItsCleaner)
{
    TabuloTool tool(platform, CleanerWorker::Mode::Inline);
    write(desk("a.png"));
    ASSERT_EQ(tool.panel(), QUrl(u"qrc:/qt/qml/Tabulo/qml/PanelView.qml"_s));
    // Only the tool is passed, so the panel has to get its cleaner from there. The fixture's own
    // cleaner is never made in this test.
    QQuickItem *panel = load({{u"tool"_s, QVariant::fromValue(&tool)}});
    EXPECT_EQ(panel->property("cleaner").value<DesktopCleaner *>(), &tool.cleaner());
    EXPECT_TRUE(texts().contains(u"1 file to put away"_s));
}

TEST_F(TabuloPanelTest, TheRulesWindowIsMadeOnceAndKeepsItsState)
{
    // The module's types are registered when it is first imported.
    QQmlComponent importer(&engine);
    importer.setData("import Tabulo\nimport QtQml\nQtObject {}", QUrl());
    // The object is dropped at once; only the import matters, as qmlTypeId() can't find the
    // singleton before it.
    std::unique_ptr<QObject>(importer.create());
    auto *windows = engine.singletonInstance<RulesWindow *>(qmlTypeId("Tabulo", 1, 0, "RulesWindow"));
    ASSERT_NE(windows, nullptr);
    windows->show(&rules());
    QQuickWindow *first = windows->window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), u"Tabulo Rules"_s);
    EXPECT_EQ(first->size(), QSize(680, 460));
    EXPECT_EQ(first->minimumSize(), QSize(620, 400));
    QCoreApplication::processEvents();
    EXPECT_EQ(windows->editor()->name(), u"Images"_s); // shown: the first rule is selected
    EXPECT_TRUE(ItemTree::texts(first->contentItem()).contains(u"Files that match no rule stay in Desktop."_s));

    // The third rule, Installers, differs from the Images rule selected at first, so a selection
    // reset on reopening would show.
    windows->editor()->select(rules().rules().at(2).id);
    first->close();
    EXPECT_FALSE(first->isVisible());
    // A second store tells reuse from rebuilding: the window comes back with the first store and
    // selection, and this one is not taken up.
    RuleStore other(support() + u"/other"_s, platform.paths());
    windows->show(&other);
    EXPECT_EQ(windows->window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(windows->editor()->rules(), &rules());
    EXPECT_EQ(windows->editor()->name(), u"Installers"_s);
}

TEST_F(TabuloPanelTest, TheStandAloneAppKeepsItsOwnSettingsAndSharesTheRules)
{
    TabuloTool tool(platform, CleanerWorker::Mode::Inline);
    TabuloApp app(platform);
    app.cleaner().setTrashesInstalledInstallers(true);
    EXPECT_FALSE(tool.cleaner().trashesInstalledInstallers());
    // Fresh instances read the setting back from their stores, which shows that the app's change
    // was saved, and saved apart from the tool's.
    EXPECT_FALSE(TabuloTool(platform, CleanerWorker::Mode::Inline).cleaner().trashesInstalledInstallers());
    EXPECT_TRUE(TabuloApp(platform).cleaner().trashesInstalledInstallers());
    EXPECT_EQ(TabuloTool::descriptor().standardDomain(), u"org.quillo.tabulo.app"_s);
    EXPECT_EQ(app.rules().filePath(), tool.rules().filePath());
}

} // namespace
