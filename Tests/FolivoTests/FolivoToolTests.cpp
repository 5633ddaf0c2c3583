/*
 * Checks what FolivoTool offers its host (status line, quick action and shortcut) against a fake
 * platform. The tests store settings through make, activate the tool and then read its answers. A
 * simulated key press reaches the tool only when the fake scheduler is advanced, and a counting
 * window in place of the search window records what the tool did with it.
 */
#include "CountingWindow.h"
#include "FakePlatform.h"
#include "FolivoTool.h"
#include "QtPrinters.h"
#include "SettingsStore.h"
#include "SlideLibrary.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FolivoToolTest : public ::testing::Test
{
protected:
    // The tool as the suite makes it, with "DidStart" and "Shortcut" stored beforehand.
    void make(bool started, std::optional<int> shortcut = std::nullopt)
    {
        // Stored before the tool is constructed, so it finds the values whether it reads them then
        // or on activate.
        const auto store = platform.openSettings(FolivoTool::descriptor().app.defaultsDomain());
        store->setValue(SlideLibrary::didStartKey, started);
        if (shortcut)
            store->setValue(HotKey::settingKey, *shortcut);
        tool = std::make_unique<FolivoTool>(platform);
        auto counting = std::make_unique<CountingWindow>();
        // The unique_ptr is empty after the move below, so the tests read the counters through
        // this raw pointer, valid only while the tool keeps the window.
        window = counting.get();
        tool->setSearchWindow(std::move(counting));
    }

    // Declared before the tool, which is built on it, so that it is destroyed after it.
    FakePlatform platform;
    std::unique_ptr<FolivoTool> tool;
    CountingWindow *window = nullptr;
};

} // namespace

TEST_F(FolivoToolTest, NotStartedAsksToStartAndOffersNoAction)
{
    make(false);
    tool->activate();
    EXPECT_EQ(tool->status(), u"Open to choose folders and start"_s);
    EXPECT_FALSE(tool->quickAction());
    EXPECT_FALSE(tool->attention());
}

struct ShortcutCase
{
    const char *name;
    std::optional<int> stored;
    QString label;
};

class FolivoToolShortcut : public FolivoToolTest, public ::testing::WithParamInterface<ShortcutCase>
{
};

TEST_P(FolivoToolShortcut, CountLineAndQuickActionNameTheShortcut)
{
    make(true, GetParam().stored);
    tool->activate();
    EXPECT_EQ(tool->status(), u"0 slides · %1 to search"_s.arg(GetParam().label));
    const auto action = tool->quickAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title, u"Search"_s);
    EXPECT_EQ(action->symbol, u"magnifyingglass"_s);
    EXPECT_EQ(action->help, u"Search your slides (%1)"_s.arg(GetParam().label));
    action->perform();
    EXPECT_EQ(window->shown, 1);
}

// Index 3 gives Ctrl+Shift+S, while 7 and -1 lie outside the choices and end up at the same
// Ctrl+Alt+S as an absent setting.
INSTANTIATE_TEST_SUITE_P(Cases, FolivoToolShortcut,
                         ::testing::Values(ShortcutCase{"absent", std::nullopt, u"Ctrl+Alt+S"_s},
                                           ShortcutCase{"seven", 7, u"Ctrl+Alt+S"_s},
                                           ShortcutCase{"minus_one", -1, u"Ctrl+Alt+S"_s},
                                           ShortcutCase{"three", 3, u"Ctrl+Shift+S"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolivoToolTest, ShortcutHeldElsewhereIsNotOffered)
{
    // Marked as taken before activate, so the registration is refused: status and help drop the
    // shortcut, but the quick action stays.
    platform.fakeKeyEvents().takenByOthers << KeyEvents::Shortcut{Qt::Key_S, Qt::ControlModifier | Qt::AltModifier};
    make(true);
    tool->activate();
    EXPECT_EQ(tool->status(), u"0 slides"_s);
    EXPECT_EQ(tool->quickAction()->help, u"Search your slides"_s);
}

TEST_F(FolivoToolTest, ShortcutTogglesTheWindowWhileOn)
{
    make(true);
    tool->activate();
    const KeyEvents::Shortcut shortcut{Qt::Key_S, Qt::ControlModifier | Qt::AltModifier};
    platform.fakeKeyEvents().press(shortcut);
    platform.fakeScheduler().advance(0);
    EXPECT_EQ(window->toggled, 1);

    tool->deactivate();
    EXPECT_EQ(window->hidden, 1);
    EXPECT_EQ(platform.fakeKeyEvents().activeRegistrations(), 0);
    platform.fakeKeyEvents().press(shortcut);
    // Advanced again so that a press still delivered after deactivate would raise the count to 2.
    platform.fakeScheduler().advance(0);
    EXPECT_EQ(window->toggled, 1);

    tool->activate();
    EXPECT_EQ(platform.fakeKeyEvents().activeRegistrations(), 1) << "registered again";
}
