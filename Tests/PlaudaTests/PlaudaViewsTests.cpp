/*
 * Exercises the capsule and the panel against fake services and a clock that moves only when a
 * test advances it, so timings can be checked to hundredths of a second. The capsule tests call
 * show(), step the scheduler and read the phase, title or geometry; the placement test needs no
 * window, only rectangles. The panel tests put the engine and the fakes into a state, load the QML
 * page over them and find items by object name, so those names are a contract with the QML. Once a
 * page is loaded, a change to the engine or to a root property is followed by settle() before the
 * page is read.
 */
#include "FakeListener.h"
#include "HUDWindow.h"
#include "KitViews.h"
#include "PanelPage.h"
#include "PlaudaHUD.h"
#include "PlaudaTool.h"
#include "QuilloAppContext.h"
#include "SuiteContext.h"
#include "Symbols.h"

#include "FakePlatform.h"
#include "QtPrinters.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// Only the kit's and Tappora's views, so these tests do not wait on other modules.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(PlaudaPlugin)

using namespace Qt::Literals::StringLiterals;

namespace {

using Phase = HUDWindow::Phase;

// The capsule on the fake scheduler, drawn offscreen; every phase it passes is written down.
class CapsuleTest : public ::testing::Test
{
protected:
    // Connected before a test can call show(), so `phases` starts with the first phase change of
    // the first show.
    CapsuleTest()
    {
        QObject::connect(&hud, &HUDWindow::phaseChanged, [this] { phases.push_back(hud.phase()); });
    }
    void show(const QString &title)
    {
        hud.show({{u"symbol"_s, u"playpause.fill"_s}, {u"title"_s, title}, {u"detail"_s, u"Double clap"_s}});
    }
    bool up() const { return hud.window() && hud.window()->isVisible(); }
    QString title() const
    {
        const auto *text = hud.window()->findChild<QQuickItem *>(u"hudTitle"_s);
        return text ? text->property("text").toString() : QString();
    }

    // The order matters: the scheduler holds the clock and the HUD is built on the scheduler, so
    // each must exist before the next. The last HUD argument is reduced motion, off here.
    FakeClock clock;
    FakeScheduler scheduler{clock};
    HUDWindow hud{scheduler, PlaudaHUD::view(), PlaudaHUD::style, false};
    std::vector<Phase> phases;
};

TEST_F(CapsuleTest, ASecondShowReplacesTheFirstAndHides1_2sAfterIt)
{
    show(u"Play/Pause"_s);
    scheduler.advance(0.5);
    ASSERT_EQ(hud.phase(), Phase::Shown);
    // Comes 0.5 s in, while the capsule is fully shown, so no second FadingIn may be recorded.
    show(u"Next track"_s);
    // In place: it never left the screen or faded.
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::FadingIn, Phase::Shown}));
    EXPECT_EQ(title(), u"Next track"_s);
    // 1.19 s after the second show is 1.69 s after the first. A hide still pending from the first
    // show would have fallen due at 1.2 s and taken the capsule down by now.
    scheduler.advance(1.19);
    EXPECT_EQ(hud.phase(), Phase::Shown);
    EXPECT_TRUE(up());
    scheduler.advance(0.02);
    EXPECT_EQ(hud.phase(), Phase::FadingOut);
    scheduler.advance(0.25);
    EXPECT_EQ(hud.phase(), Phase::Hidden);
    EXPECT_FALSE(up());
}

TEST_F(CapsuleTest, AShowDuringTheFadeOutKeepsItUp)
{
    show(u"Play/Pause"_s);
    // The fade-out starts at 1.2 s, so this stops 0.1 s into it, before the window is hidden.
    scheduler.advance(1.3);
    ASSERT_EQ(hud.phase(), Phase::FadingOut);
    show(u"Sound muted"_s);
    EXPECT_EQ(hud.phase(), Phase::FadingIn);
    // The first fade-out's end passes without hiding it.
    scheduler.advance(0.2);
    EXPECT_EQ(hud.phase(), Phase::Shown);
    EXPECT_TRUE(up());
    scheduler.advance(1.0);
    // This is 1.2 s after the second show, just when the next fade-out falls due, so only
    // visibility is checked and not the phase; the window stays visible while it fades.
    EXPECT_TRUE(up());
    scheduler.advance(0.3);
    EXPECT_EQ(hud.phase(), Phase::Hidden);
}

TEST_F(CapsuleTest, IsAtLeast200WideAndCutsLongWordsToOneLine)
{
    show(u"On"_s);
    ASSERT_TRUE(hud.window());
    EXPECT_GE(hud.window()->width(), 200);
    // 300 wide letters need far more than 600 pixels on one line, so staying under that width with
    // a line count of 1 means the text was cut, neither wrapped nor left to stretch the window.
    show(QString(300, u'w'));
    const auto *text = hud.window()->findChild<QQuickItem *>(u"hudTitle"_s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("lineCount").toInt(), 1);
    EXPECT_LT(hud.window()->width(), 600);
}

TEST(CapsulePlacement, CentredAbove96PointsOfTheScreenUnderThePointer)
{
    // Each screen is its full rectangle, then the part left free by bars: the first loses 28 at
    // the top, the second 40 at the bottom.
    const QList<HUDWindow::Screen> screens{{QRect(0, 0, 1920, 1080), QRect(0, 28, 1920, 1052)},
                                           {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)}};
    const QSize size(240, 56);
    const auto second = HUDWindow::visibleArea(QPoint(2500, 500), screens);
    // Centred: (1280 - 240) / 2 = 520 from the screen's left edge, so x is 2440. The bottom is
    // taken from the free area, so y is 984 - 96 - 56 = 832; measured from the full screen it
    // would be 872.
    EXPECT_EQ(HUDWindow::targetFrame(size, second, PlaudaHUD::style), QRect(1920 + 520, 984 - 96 - 56, 240, 56));
    const auto first = HUDWindow::visibleArea(QPoint(100, 500), screens);
    EXPECT_EQ(HUDWindow::targetFrame(size, first, PlaudaHUD::style), QRect(840, 28 + 1052 - 96 - 56, 240, 56));
    // The pointer on no screen: the first one.
    EXPECT_EQ(HUDWindow::visibleArea(QPoint(-50, -50), screens), first);
    // No screen at all: a 1440 × 900 area at the origin.
    EXPECT_EQ(HUDWindow::targetFrame(size, std::nullopt, PlaudaHUD::style), QRect(600, 900 - 96 - 56, 240, 56));
}

TEST(CapsuleMotion, WithReducedMotionItStillFadesButDoesNotRise)
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    HUDWindow hud(scheduler, PlaudaHUD::view(), PlaudaHUD::style, true);
    hud.show({{u"title"_s, u"Play/Pause"_s}});
    EXPECT_EQ(hud.phase(), Phase::FadingIn);
    ASSERT_TRUE(hud.window());
    // The rise is the way from startY to restY, so equal values mean no movement.
    EXPECT_EQ(hud.window()->property("startY"), hud.window()->property("restY"));
    // The 1.2 s count from show() and include the fade-in, with reduced motion too.
    scheduler.advance(1.2);
    EXPECT_EQ(hud.phase(), Phase::FadingOut);
}

TEST(PlaudaSymbols, EveryActionAndConfirmationHasAnIcon)
{
    for (CueAction action : allCueActions) {
        // Nothing is the one action allowed to have no icon; an action added to allCueActions is
        // checked without a change here.
        if (action != CueAction::Nothing) {
            EXPECT_TRUE(Symbols::hasSymbol(symbol(action))) << symbol(action).toStdString();
        }
    }
    // These names are kept by hand, so a symbol newly used elsewhere is covered only once it is
    // added.
    for (const char *name : {"hands.clap", "hands.clap.fill", "mic.slash.fill", "mic.fill", "mic.badge.xmark",
                             "speaker.wave.2.fill", "speaker.badge.exclamationmark.fill", "lock.fill", "lock",
                             "checkmark.circle.fill", "xmark.circle.fill", "mic"})
        EXPECT_TRUE(Symbols::hasSymbol(QString::fromLatin1(name))) << name;
}

// The panel drawn offscreen over the suite's tool, or over the engine as the stand-alone app has it.
class PlaudaPanelTest : public ::testing::Test
{
protected:
    // The body runs after the members are built, so the tool already exists when the desk's audio
    // snapshot arrives.
    PlaudaPanelTest()
    {
        KitViews::prepare(qml);
        platform.fakeAudioSystem().setSnapshot(deskSnapshot());
    }
    // Builds a new view each time, so a second call shows the present state and leaves item
    // pointers from the first view dangling. The suite's page gets the whole tool, the stand-alone
    // one only its engine.
    void load(bool inSuite)
    {
        view = std::make_unique<QQuickView>(&qml, nullptr);
        const QVariantMap properties = inSuite
            ? QVariantMap{{u"tool"_s, QVariant::fromValue(&tool)}, {u"quilloSuite"_s, QVariant::fromValue(&context)}}
            : QVariantMap{{u"engine"_s, QVariant::fromValue(tool.engine())}, {u"quilloApp"_s, QVariant::fromValue(&app)}};
        ASSERT_TRUE(PanelPage::open(*view, tool.panel(), properties));
    }
    static void settle() { PanelPage::settle(); }
    QQuickItem *item(const QString &name) const { return PanelPage::item(*view, name); }
    bool shown(const QString &name) const { return PanelPage::shown(*view, name); }
    // Joins every page that is shown, so two pages visible at once give a name such as "micDenied,
    // settingsView" and fail the comparison, as does an empty result when none is.
    QString page() const
    {
        QStringList pages;
        for (const QString &name : {u"micOnboarding"_s, u"micDenied"_s, u"listeningView"_s, u"settingsView"_s})
            if (shown(name))
                pages << name;
        return pages.join(u", "_s);
    }

    FakePlatform platform;
    std::shared_ptr<FakeListener::Log> log = std::make_shared<FakeListener::Log>();
    // The tool's lambda reads this field at each call, so a test changes the answer by assigning
    // it; the engine learns of it when it next asks, as in refreshAccess().
    CueEngine::MicAccess access = CueEngine::MicAccess::Allowed;
    PlaudaTool tool{platform, [this](CueEngine::Dependencies &deps) {
                        deps.makeListener = [this] { return std::make_unique<FakeListener>(log); };
                        deps.micAuthorization = [this] { return access; };
                    }};
    QuilloAppContext app{PlaudaTool::descriptor().app, nullptr};
    SuiteContext context{PlaudaTool::descriptor().app, [] { return true; }, [](bool) {}, true, [] {}};
    QQmlEngine qml;
    // Declared last so that it is destroyed first: its page holds pointers to the tool, the
    // contexts and the QML engine above.
    std::unique_ptr<QQuickView> view;
};

TEST_F(PlaudaPanelTest, ThePageFollowsMicrophoneAccessWhateverTheStatus)
{
    // Keeps the engine off throughout, so the page can change only through the access.
    tool.engine()->setOn(false);
    access = CueEngine::MicAccess::NotDetermined;
    load(true);
    EXPECT_EQ(page(), u"micOnboarding"_s);
    access = CueEngine::MicAccess::Denied;
    tool.engine()->refreshAccess();
    settle();
    EXPECT_EQ(page(), u"micDenied"_s);
    access = CueEngine::MicAccess::Allowed;
    tool.engine()->refreshAccess();
    settle();
    EXPECT_EQ(page(), u"listeningView"_s);
    // The settings page shows whatever the access.
    access = CueEngine::MicAccess::Denied;
    tool.engine()->refreshAccess();
    view->rootObject()->setProperty("showingSettings", true);
    settle();
    EXPECT_EQ(page(), u"settingsView"_s);
}

TEST_F(PlaudaPanelTest, TheRefusedPageOpensTheDesktopsSoundSettingsOnlyWhereThereAreSome)
{
    access = CueEngine::MicAccess::Denied;
    load(true);
    // Looks the button up at each call because the second load() replaces the view it belongs to.
    const auto button = [&] { return item(u"micDenied"_s)->findChild<QQuickItem *>(u"openSoundSettings"_s); };
    ASSERT_TRUE(button());
    EXPECT_FALSE(button()->isVisible());

    platform.fakeWorkspace().soundSettings = u"Sound"_s;
    load(true);
    ASSERT_TRUE(button()->isVisible());
    EXPECT_EQ(button()->property("text").toString(), u"Open Sound"_s);
    QMetaObject::invokeMethod(button(), "clicked");
    EXPECT_EQ(platform.fakeWorkspace().soundSettingsOpened, 1);
}

TEST_F(PlaudaPanelTest, InTheSuiteSettingsStartWithTheTitleThenTheDividerAndTheStatusRowHasNoSwitch)
{
    load(true);
    EXPECT_FALSE(shown(u"listenSwitch"_s));
    view->rootObject()->setProperty("showingSettings", true);
    settle();
    QStringList order;
    // childItems() also returns hidden items, which are skipped so that only what the user sees
    // counts towards the order.
    for (QQuickItem *child : item(u"settingsView"_s)->childItems())
        if (child->isVisible())
            order << child->objectName();
    ASSERT_GE(order.size(), 2);
    EXPECT_EQ(order.mid(0, 2), (QStringList{u"settingsTitle"_s, u"divider"_s}));
}

TEST_F(PlaudaPanelTest, StandAloneTheSwitchTurnsListeningOnAndOff)
{
    tool.engine()->start();
    load(false);
    QQuickItem *toggle = item(u"listenSwitch"_s);
    ASSERT_TRUE(toggle && toggle->isVisible());
    EXPECT_EQ(toggle->property("text").toString(), u"Listen for claps"_s);
    // Scene coordinates are the view's own, as mouseClick expects. The point is used for both
    // clicks, so the switch must not move when the status changes.
    const QPoint centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    settle();
    EXPECT_FALSE(tool.engine()->isOn());
    EXPECT_EQ(tool.engine()->status().kind, CueEngine::Status::Off);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    settle();
    EXPECT_TRUE(tool.engine()->isOn());
    EXPECT_EQ(tool.engine()->status().kind, CueEngine::Status::Listening);
}

TEST_F(PlaudaPanelTest, BothCalloutsShowWhileMutedWithoutMediaKeys)
{
    platform.fakeMediaKeys().reason = u"No D-Bus session"_s;
    tool.engine()->refreshAccess();
    tool.engine()->setMicMutedByPlauda(true);
    // Chosen because the muted row's text names the sound: with Snap it must say "your snaps".
    tool.engine()->setSound(CueSound::Snap);
    load(true);
    ASSERT_TRUE(shown(u"mutedRow"_s));
    ASSERT_TRUE(shown(u"mediaKeysRow"_s));
    EXPECT_EQ(item(u"mutedRow"_s)->property("detail").toString(),
              u"Apps hear silence, and Tappora may not hear your snaps either. Unmute here."_s);
    EXPECT_EQ(item(u"mediaKeysRow"_s)->property("title").toString(), u"Play/Pause needs media keys"_s);
    // Muted first, both between the status row and the test strip.
    EXPECT_LT(item(u"mutedRow"_s)->y(), item(u"mediaKeysRow"_s)->y());
    EXPECT_LT(item(u"mediaKeysRow"_s)->y(), item(u"testStrip"_s)->y());
}

TEST_F(PlaudaPanelTest, TheTestStripDrawsRecentSoundsAndTheResult)
{
    tool.engine()->start();
    // The events go straight to the engine before the page is loaded, so the strip must draw them
    // from what the engine kept, not from signals it saw live.
    tool.engine()->handle(CueTransient{});
    platform.fakeClock().advance(0.3);
    tool.engine()->handle(CueTransient{});
    // The reason becomes the end of the result line and the 2 its count: "Heard 2 sounds, but they
    // were too quiet."
    tool.engine()->handle(CueRejected{u"they were too quiet"_s, 2, 0});
    load(true);
    QQuickItem *track = item(u"track"_s);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->property("marks").toList().size(), 2);
    EXPECT_TRUE(track->property("lit").toBool());
    EXPECT_EQ(item(u"resultLine"_s)->property("text").toString(), u"Heard 2 sounds, but they were too quiet."_s);
}

} // namespace
