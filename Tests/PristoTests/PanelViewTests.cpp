/*
 * Loads Pristo's panel page and checks what it shows while copies are cleaned, put back or left
 * alone. A test sets up the fake platform, moves the fake scheduler on by one poll so that the
 * watcher reads the clipboard, lets the page settle and then looks up items by name. The page is
 * given either the tool with the suite's context or just the watcher, and the tests expect its
 * switch and footer to differ accordingly. Controls are worked by setting their properties and
 * raising their signals.
 */
#include "ClipboardWatcher.h"
#include "FakePlatform.h"
#include "HostApps.h"
#include "KitViews.h"
#include "PanelPage.h"
#include "PristoTool.h"
#include "QtPrinters.h"
#include "QuilloAppContext.h"
#include "SuiteContext.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Only the modules the panel uses, so the test stands apart from the other tools' views.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(PristoPlugin)

// Pristo's panel as the suite and the stand-alone app show it, drawn offscreen over a watcher on
// the fake clipboard.
namespace {

class PanelViewTest : public ::testing::Test
{
protected:
    PanelViewTest()
    {
        // The engine is made ready before show() builds a view on it, and the tool is activated so
        // that its watcher polls.
        KitViews::prepare(engine);
        tool.activate();
    }

    // The panel in the suite (with the suite's context) or in the stand-alone app (without).
    void show(bool inSuite)
    {
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        QVariantMap properties{{u"quilloApp"_s, QVariant::fromValue(&app)}};
        if (inSuite) {
            properties.insert(u"tool"_s, QVariant::fromValue(&tool));
            properties.insert(u"quilloSuite"_s, QVariant::fromValue(&context));
        } else {
            // This is the watcher of the same tool, so a test can work on the tool and see the
            // page follow without the suite as well.
            properties.insert(u"watcher"_s, QVariant::fromValue(tool.watcher()));
        }
        ASSERT_TRUE(PanelPage::open(*view, QUrl(u"qrc:/qt/qml/Pristo/qml/PanelView.qml"_s), properties));
    }
    static void settle() { PanelPage::settle(); }
    QQuickItem *item(const char *name) const { return PanelPage::item(*view, QString::fromLatin1(name)); }
    bool shown(const char *name) const { return PanelPage::shown(*view, QString::fromLatin1(name)); }
    // A missing item gives an empty string, so the comparison fails with a readable message
    // instead of reading through a null pointer.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    void copyFromTerminal(const QString &text)
    {
        // The front app is set before the copy and the poll comes last, so the watcher finds the
        // text and its source together.
        platform.fakeWorkspace().setFront(u"org.gnome.Terminal"_s, u"Terminal"_s);
        platform.fakePasteboard().copyText(text);
        platform.fakeScheduler().advance(ClipboardWatcher::pollSeconds);
        settle();
    }

    // The order of these members matters: they are destroyed in reverse, so the view goes first,
    // then the engine, then the context, app and tool the page was given, and the platform last.
    FakePlatform platform;
    PristoTool tool{platform};
    QuilloAppContext app{PristoTool::descriptor().app, nullptr};
    SuiteContext context{PristoTool::descriptor().app, [] { return true; }, [](bool) {}, true, [] {}};
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;
};

TEST_F(PanelViewTest, StartsEmptyAndShowsTheLastCleanWithItsReport)
{
    show(true);
    EXPECT_TRUE(shown("emptyState"));
    EXPECT_FALSE(shown("cleanCopies")) << "the suite's header switch turns the tool on and off";
    EXPECT_EQ(text("subtitle"), u"Terminals, AI chats, links and commands"_s);

    // The indent of two spaces shared by both lines is what gets cleaned; the tags are ordinary
    // characters and must come through.
    copyFromTerminal(u"  <b>first</b>\n  second"_s);
    EXPECT_FALSE(shown("emptyState"));
    EXPECT_EQ(text("title"), u"Last copy, cleaned"_s);
    EXPECT_EQ(text("preview"), u"<b>first</b>\nsecond"_s);
    EXPECT_EQ(item("preview")->property("textFormat").toInt(), int(Qt::PlainText)) << "copied text is never read as markup";
    EXPECT_TRUE(shown("report"));
    EXPECT_TRUE(item("putBack")->isEnabled());

    // Raises clicked by name, as a press of the button would, so the page's own handler does the
    // putting back.
    QMetaObject::invokeMethod(item("putBack"), "clicked");
    settle();
    EXPECT_EQ(text("title"), u"Original put back"_s);
    EXPECT_EQ(text("preview"), u"  <b>first</b>\n  second"_s);
    EXPECT_FALSE(shown("report"));
    // The original is on the clipboard again, so there is nothing more to put back.
    EXPECT_FALSE(item("putBack")->isEnabled());
}

TEST_F(PanelViewTest, WithOnlyTerminalOutputCleanedTheStatusNamesLinuxTerminals)
{
    // With these three kinds of cleaning off, the subtitle has to change from its general phrase
    // to the names of terminals.
    tool.watcher()->setFlattensMarkdown(false);
    tool.watcher()->setCleansLinks(false);
    tool.watcher()->setFixesCommands(false);
    show(true);
    const QStringList named{u"GNOME Terminal"_s, u"Konsole"_s, u"kitty"_s};
    // arg() fills in the last literal alone. The number comes from the watcher, so a longer list
    // of apps does not break the test.
    EXPECT_EQ(text("subtitle"), named.join(u", "_s) + u" and %1 more"_s.arg(tool.watcher()->otherTargetApps()));
    // Ties the three names to the table of terminals, so renaming one there is noticed here.
    for (const QString &name : named)
        EXPECT_TRUE(HostApps::terminals().values().contains(name)) << name.toStdString();
}

TEST_F(PanelViewTest, PutBackIsOffOnceSomethingElseWasCopiedAndSaysWhy)
{
    show(true);
    copyFromTerminal(u"  one\n  two"_s);
    EXPECT_FALSE(shown("restoreNote"));
    // This copy takes the place of the cleaned text, so putting the original back now would
    // overwrite it.
    platform.fakePasteboard().copyText(u"newer"_s);
    platform.fakeScheduler().advance(ClipboardWatcher::pollSeconds);
    settle();
    EXPECT_FALSE(item("putBack")->isEnabled());
    EXPECT_TRUE(shown("restoreNote"));
    EXPECT_EQ(text("restoreNote"), u"Something else was copied since, so there is nothing to put back."_s);
}

TEST_F(PanelViewTest, TheStandAloneAppHasItsSwitchAndNamesItselfInTheFooter)
{
    // Set before the page loads, because the footer checked below contains this version.
    QCoreApplication::setApplicationVersion(u"0.1.0"_s);
    show(false);
    ASSERT_TRUE(shown("cleanCopies"));
    // The new state comes first and toggled second, so a handler that reads the switch finds it
    // already off.
    item("cleanCopies")->setProperty("checked", false);
    QMetaObject::invokeMethod(item("cleanCopies"), "toggled");
    EXPECT_TRUE(tool.watcher()->isPaused());
    settle();
    EXPECT_EQ(text("subtitle"), u"Copies stay exactly as copied."_s);

    view->rootObject()->setProperty("showingSettings", true);
    settle();
    EXPECT_EQ(text("footer"), u"Pristo 0.1.0 by Quillo"_s);
    // Escape leaves the settings.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() returns after the window has handled the key, so the property can be read
    // without settling.
    QCoreApplication::sendEvent(view.get(), &escape);
    EXPECT_FALSE(view->rootObject()->property("showingSettings").toBool());
}

TEST_F(PanelViewTest, SettingsFollowTheMarkdownSwitchAndTheSuite)
{
    show(true);
    view->rootObject()->setProperty("showingSettings", true);
    settle();
    EXPECT_EQ(text("footer"), u"Pristo, part of Quillo"_s);
    EXPECT_TRUE(shown("markdownOptions"));
    // Given its value while the group is still visible; the last check of the test looks for the
    // same value after hiding and showing.
    tool.watcher()->setFlattensInBrowsers(true);
    tool.watcher()->setFlattensMarkdown(false);
    settle();
    EXPECT_FALSE(shown("markdownOptions"));
    tool.watcher()->setFlattensMarkdown(true);
    settle();
    EXPECT_TRUE(shown("markdownOptions"));
    EXPECT_TRUE(tool.watcher()->flattensInBrowsers()) << "hidden switches keep their values";
}

TEST_F(PanelViewTest, WithoutTheClipboardTheAccessRowSaysWhatIsMissing)
{
    // A reason that is not empty stands for a clipboard that cannot be read, and the page has to
    // repeat it word for word.
    platform.fakePasteboard().reason = u"Reading the clipboard of other apps needs an X11 session (Xorg, or XWayland)."_s;
    show(true);
    ASSERT_TRUE(shown("accessRow"));
    EXPECT_TRUE(text("accessText").contains(platform.fakePasteboard().reason));
    platform.fakePasteboard().reason.clear();
    // Makes the watcher look at the access again after the reason is gone, so that the row can
    // disappear.
    tool.watcher()->refreshAccess();
    settle();
    EXPECT_FALSE(shown("accessRow"));
}

} // namespace
