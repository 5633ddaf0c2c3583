/*
 * Drives the real QML panel over a tool built on fakes and checks what a user would see on it. A
 * test sets the fake platform or the permission, loads the panel with show(), then looks items up
 * by object name or gathers the visible texts. The tool and the loaded view share one engine, so a
 * change made on either side shows on the other once events are processed. No timer of the tool
 * runs, so the tests poll, feed sounds and answer writes by hand.
 */
#include "EventWait.h"
#include "FakeLoginItem.h"
#include "FakePlatform.h"
#include "ItemTree.h"
#include "KitViews.h"
#include "LoginItemSwitch.h"
#include "QtPrinters.h"
#include "QuilloAppContext.h"
#include "SordivaOnFakes.h"
#include "SordivaTool.h"
#include "SordivaViews.h"
#include "SuiteContext.h"

#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// Only the kit's and Sordiva's views, so these tests do not wait on other modules.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(SordivaPlugin)

using namespace Qt::Literals::StringLiterals;

namespace {
// The panel drawn offscreen over the suite's tool (or, stand-alone, its engine) on fakes.
class SordivaPanelTest : public ::testing::Test, protected SordivaOnFakes::Rig
{
protected:
    SordivaPanelTest()
    {
        KitViews::prepare(qml);
        // The Rig base is built before this body runs, so the desk microphone is already plugged
        // in when the tool is made.
        tool = makeTool();
    }

    // In the suite with `suite`, else as the stand-alone app shows it.
    void show(bool suite)
    {
        // A second show() in one test drops the former view and loads a fresh root, so page state
        // such as showingSettings starts over, while the tool and its engine carry on.
        view = std::make_unique<QQuickView>(&qml, nullptr);
        QVariantMap properties{{u"quilloApp"_s, QVariant::fromValue(&app)}};
        if (suite) {
            properties[u"tool"_s] = QVariant::fromValue(tool.get());
            properties[u"quilloSuite"_s] = QVariant::fromValue(&context);
        } else {
            properties[u"engine"_s] = QVariant::fromValue(tool->engine());
        }
        // Initial properties must be in place before setSource() creates the root object; set
        // later, they would miss the bindings' first evaluation.
        view->setInitialProperties(properties);
        view->setSource(tool->panel());
        ASSERT_EQ(view->status(), QQuickView::Ready)
            << (view->errors().isEmpty() ? std::string() : view->errors().first().toString().toStdString());
        view->show();
        QCoreApplication::processEvents();
    }
    // A repeater's delegates (the Listen segments) are found in the item tree only.
    QQuickItem *item(const char *name) const
    {
        const QString wanted = QLatin1String(name);
        if (auto *found = view->rootObject()->findChild<QQuickItem *>(wanted))
            return found;
        // value(0) on an empty list gives null, so an unknown name ends as a null item and not as
        // a crash here.
        return ItemTree::named(view->rootObject(), wanted).value(0);
    }
    // A missing item and a hidden one both count as not shown. isVisible() also takes in the
    // ancestors, so an item on a hidden page is not shown either. A misspelt name would therefore
    // satisfy an EXPECT_FALSE.
    bool shown(const char *name) const
    {
        QCoreApplication::processEvents();
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    QStringList texts() const
    {
        QCoreApplication::processEvents();
        QStringList found;
        // A lambda cannot name itself, so it gets itself as its first argument to recurse. A
        // hidden item ends the walk of its whole branch, which keeps the texts of pages not on
        // show out of the list.
        const auto walk = [&](const auto &self, QQuickItem *at) -> void {
            if (!at->isVisible())
                return;
            // Items without a text property give an invalid variant, which the type check drops.
            const QVariant text = at->property("text");
            if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
                found << text.toString();
            for (QQuickItem *child : at->childItems())
                self(self, child);
        };
        walk(walk, view->rootObject());
        return found;
    }
    void click(const char *name) const
    {
        QQuickItem *button = item(name);
        ASSERT_NE(button, nullptr) << name;
        // Emits the clicked signal by name, with no mouse event, so the button's position and size
        // play no part.
        QMetaObject::invokeMethod(button, "clicked");
    }

    // Members go in reverse order: the view first, then the QML engine, the contexts and last the
    // tool they show. The Rig base outlives them all, which the tool needs because its listener
    // clears Rig's pointer when destroyed.
    std::unique_ptr<SordivaTool> tool;
    FakeLoginItem loginItem;
    LoginItemSwitch loginSwitch{loginItem, u"Sordiva"_s};
    QuilloAppContext app{SordivaTool::descriptor().app, &loginSwitch};
    SuiteContext context{SordivaTool::descriptor().app, [] { return true; }, [](bool) {}, true, [] {}};
    QQmlEngine qml;
    std::unique_ptr<QQuickView> view;
};

TEST_F(SordivaPanelTest, TheRequestPageGivesWayToTheMainStackOnceAllowed)
{
    access = MuteEngine::MicAccess::NotDetermined;
    tool->activate();
    show(true);
    EXPECT_TRUE(shown("onboardingPage"));
    EXPECT_FALSE(shown("mainPage")) << "no status, count or live check without access";

    // The tool reads this variable through a reference each time it asks for the permission, so
    // the change reaches the tool already running.
    access = MuteEngine::MicAccess::Allowed;
    click("allowMicrophone");
    EventWait::until([&] { return shown("mainPage"); }, 30000);
    EXPECT_TRUE(shown("mainPage"));
    EXPECT_FALSE(shown("onboardingPage"));
    tool->deactivate();
}

TEST_F(SordivaPanelTest, TheRefusedPageOffersTheDesktopsSoundSettingsOnlyWhereThereAreSome)
{
    access = MuteEngine::MicAccess::Denied;
    tool->activate();
    show(true);
    EXPECT_TRUE(shown("deniedPage"));
    EXPECT_TRUE(texts().contains(u"Microphone access is off"_s));
    EXPECT_FALSE(shown("openSoundSettings")) << "no settings app installed";

    // The fake desktop gains a settings app, and the panel is loaded anew to show it.
    platform.fakeWorkspace().soundSettings = u"GNOME Settings"_s;
    show(true);
    ASSERT_TRUE(shown("openSoundSettings"));
    EXPECT_TRUE(texts().contains(u"Sordiva can't hear a cough without it. Allow it the microphone in GNOME Settings, then "
                                 u"open this panel again."_s));
    EXPECT_TRUE(texts().contains(u"Open GNOME Settings"_s)) << "the button names the settings the text names";
    click("openSoundSettings");
    EXPECT_EQ(platform.fakeWorkspace().soundSettingsOpened, 1);
    tool->deactivate();
}

TEST_F(SordivaPanelTest, ClosingThePanelEndsTheLiveCheck)
{
    tool->activate();
    show(true);
    // No call is on and the mode was not changed, so it is the live check that makes the tool open
    // a listener.
    tool->engine()->setLiveCheck(true);
    ASSERT_NE(listener, nullptr);
    // The sound goes in under its raw label and confidence; the panel shows dog_bark as "Dog bark"
    // and 0.724 as 72%.
    listener->hear(platform.fakeClock().now(), SoundFrame{{{u"dog_bark"_s, 0.724}, {u"speech"_s, 0.3}}, 0.5});
    const QStringList live = texts();
    EXPECT_TRUE(live.contains(u"Dog bark"_s)) << live.join(u" | "_s).toStdString();
    EXPECT_TRUE(live.contains(u"72%"_s));
    EXPECT_TRUE(live.contains(u"Only showing what it hears. Muting starts on a call."_s));

    // Hiding is enough to end the check: the view and its root object still exist at this point.
    view->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tool->engine()->liveCheck());
    EXPECT_TRUE(tool->engine()->liveLabels().empty());
    tool->deactivate();
}

TEST_F(SordivaPanelTest, EscapeOnTheSettingsPageIsDone)
{
    show(true);
    view->rootObject()->setProperty("showingSettings", true);
    ASSERT_TRUE(shown("settingsPage"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the view, so the test does not depend on the window having the keyboard
    // focus.
    QCoreApplication::sendEvent(view.get(), &escape);
    EXPECT_FALSE(view->rootObject()->property("showingSettings").toBool());
    EXPECT_TRUE(shown("mainPage"));
}

TEST_F(SordivaPanelTest, ThePauseSwitchAndOpenAtLoginShowOnlyStandAlone)
{
    show(true);
    EXPECT_FALSE(shown("pauseSwitch"));
    view->rootObject()->setProperty("showingSettings", true);
    EXPECT_FALSE(texts().contains(u"Open Sordiva at login"_s));

    show(false);
    EXPECT_TRUE(shown("pauseSwitch"));
    // The stand-alone view has a new root object, so its settings page has to be opened again.
    view->rootObject()->setProperty("showingSettings", true);
    EXPECT_TRUE(texts().contains(u"Open Sordiva at login"_s));
}

TEST_F(SordivaPanelTest, TheListenSegmentsSwapTheirExplanation)
{
    show(true);
    view->rootObject()->setProperty("showingSettings", true);
    const QString duringCalls = u"Only while another app has your mic open: Zoom, Meet, Teams, Slack, Discord, Signal and "
                                u"others. The mic is closed the rest of the time."_s;
    EXPECT_TRUE(texts().contains(duringCalls));
    click("alwaysSegment");
    EXPECT_EQ(tool->engine()->mode(), MuteEngine::ListenMode::Always);
    EXPECT_FALSE(texts().contains(duringCalls));
    EXPECT_TRUE(texts().contains(u"The mic stays open while Sordiva runs. Bluetooth headsets switch to the headset "
                                 u"profile, with call-quality sound, while it's open."_s));
}

TEST_F(SordivaPanelTest, TheMutedPictureIsDrawnOnceInRedAndCarriedByTheTool)
{
    const QImage &picture = MenuBarIcon::muted();
    ASSERT_FALSE(picture.isNull());
    // The same address both times shows that the picture is kept and not drawn again for each
    // caller.
    EXPECT_EQ(&MenuBarIcon::muted(), &picture);
    EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(15, 15));
    bool red = false;
    for (int y = 0; y < picture.height() && !red; ++y)
        for (int x = 0; x < picture.width() && !red; ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Asks for one nearly opaque, clearly red pixel, so the half-transparent pixels of
            // smoothed edges cannot pass the check.
            red = c.alpha() > 200 && c.red() > 200 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_TRUE(red);

    SordivaViews::attach(*tool, platform);
    tool->activate();
    // A call app now records from "mic", the source the fake server offers, which gives the tool a
    // reason to listen outside the live check.
    platform.fakeAudioSystem().update([](AudioSnapshot &s) {
        s.processes = {AudioProcess{.id = 7, .pid = 4242, .name = u"zoom"_s, .bundleID = u"us.zoom.Zoom"_s,
                                    .binary = u"zoom"_s, .isRunningInput = true, .sources = {u"mic"_s}}};
    });
    // The tool's timers are off, so the new process goes unnoticed until this poll, which makes
    // the listener.
    tool->engine()->poll();
    ASSERT_NE(listener, nullptr);
    listener->hear(platform.fakeClock().now(), SoundFrame{{{u"cough"_s, 0.9}}, 0.5});
    // The cough only asks for the mute. The fake server holds the write until told to answer, and
    // the override is looked for after that.
    platform.fakeAudioSystem().answerWrites();
    const auto override = tool->menuBarOverride();
    ASSERT_TRUE(override);
    // Equal cache keys mean both images share the same pixel data, so the tool carries this
    // picture and not a redrawn copy.
    EXPECT_EQ(override->picture().cacheKey(), picture.cacheKey());
    show(true);
    EXPECT_TRUE(texts().contains(u"Mic muted: cough"_s));
    EXPECT_TRUE(texts().contains(u"muted now"_s));
    tool->deactivate();
}

}
