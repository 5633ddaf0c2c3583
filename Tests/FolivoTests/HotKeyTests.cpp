/*
 * Checks how HotKey turns the stored index into a shortcut on S, holds one registration at a time
 * and passes presses on. The fixture joins it to a fake keyboard, settings store and scheduler. A
 * press waits in the scheduler until the test advances it, and only then reaches onPress. After
 * changing the setting, the tests call registerKey again to take up the new choice.
 */
#include "FakeClock.h"
#include "FakeKeyEvents.h"
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "HotKey.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class HotKeyTest : public ::testing::Test
{
protected:
    HotKeyTest()
    {
        hotKey.onPress = [this] { ++presses; };
    }
    QList<KeyEvents::Shortcut> held() const { return keys.activeShortcuts(); }

    // The hot key is built on the keys, store and scheduler, and the scheduler on the clock, so
    // this order creates each before its user and destroys it after.
    FakeKeyEvents keys;
    FakeSettingsStore store;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    HotKey hotKey{keys, store, scheduler};
    int presses = 0;
};

struct ChoiceCase
{
    const char *name;
    // A QJsonValue rather than an int, so that a case can store a value of the wrong type.
    QJsonValue stored; // undefined: absent
    QString label;
    Qt::KeyboardModifiers pair;
};

class HotKeyChoices : public HotKeyTest, public ::testing::WithParamInterface<ChoiceCase>
{
};

} // namespace

TEST_P(HotKeyChoices, StoredIndexPicksTheShortcut)
{
    if (!GetParam().stored.isUndefined())
        store.setValue(HotKey::settingKey, GetParam().stored);
    hotKey.registerKey();
    EXPECT_EQ(hotKey.label(), GetParam().label);
    // Comparing the whole list also catches a second shortcut held beside the expected one.
    EXPECT_EQ(held(), (QList<KeyEvents::Shortcut>{{Qt::Key_S, GetParam().pair}}));
}

// Indexes 0 to 3 each pick their own pair; 4, 7 and -1 fall back to that of 0. So does the string
// "2", which is not converted to a number: that would give Ctrl+Super+S.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotKeyChoices,
    ::testing::Values(ChoiceCase{"absent", QJsonValue::Undefined, u"Ctrl+Alt+S"_s, Qt::ControlModifier | Qt::AltModifier},
                      ChoiceCase{"zero", 0, u"Ctrl+Alt+S"_s, Qt::ControlModifier | Qt::AltModifier},
                      ChoiceCase{"one", 1, u"Alt+Super+S"_s, Qt::AltModifier | Qt::MetaModifier},
                      ChoiceCase{"two", 2, u"Ctrl+Super+S"_s, Qt::ControlModifier | Qt::MetaModifier},
                      ChoiceCase{"three", 3, u"Ctrl+Shift+S"_s, Qt::ControlModifier | Qt::ShiftModifier},
                      ChoiceCase{"four", 4, u"Ctrl+Alt+S"_s, Qt::ControlModifier | Qt::AltModifier},
                      ChoiceCase{"seven", 7, u"Ctrl+Alt+S"_s, Qt::ControlModifier | Qt::AltModifier},
                      ChoiceCase{"minus_one", -1, u"Ctrl+Alt+S"_s, Qt::ControlModifier | Qt::AltModifier},
                      ChoiceCase{"text", u"2"_s, u"Ctrl+Alt+S"_s, Qt::ControlModifier | Qt::AltModifier}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HotKeyTest, RegisteringAgainHoldsOnlyTheCurrentChoice)
{
    hotKey.registerKey();
    // Ctrl+Alt+S is held at this point, so the second registerKey has to release it before the
    // list can hold index 2 alone.
    store.setValue(HotKey::settingKey, 2);
    hotKey.registerKey();
    EXPECT_EQ(held(), (QList<KeyEvents::Shortcut>{{Qt::Key_S, Qt::ControlModifier | Qt::MetaModifier}}));
    EXPECT_TRUE(hotKey.isRegistered());
}

TEST_F(HotKeyTest, PressReachesTheActionAtTheNextTurnUntilUnregistered)
{
    hotKey.registerKey();
    keys.press(KeyEvents::Shortcut{Qt::Key_S, Qt::ControlModifier | Qt::AltModifier});
    EXPECT_EQ(presses, 0) << "not inside the keyboard's own call";
    scheduler.advance(0);
    EXPECT_EQ(presses, 1);

    // Pressed before unregister, so that a delivery is already waiting in the scheduler when the
    // shortcut is given up.
    keys.press(KeyEvents::Shortcut{Qt::Key_S, Qt::ControlModifier | Qt::AltModifier});
    hotKey.unregister();
    scheduler.advance(0);
    EXPECT_EQ(presses, 1) << "a press on its way when unregistered does nothing";
    EXPECT_TRUE(held().isEmpty());
    EXPECT_FALSE(hotKey.isRegistered());

    hotKey.registerKey();
    EXPECT_EQ(held().size(), 1) << "registers again after unregister";
}

TEST_F(HotKeyTest, ShortcutHeldByAnotherProgramIsNotRegistered)
{
    keys.takenByOthers << KeyEvents::Shortcut{Qt::Key_S, Qt::ControlModifier | Qt::AltModifier};
    hotKey.registerKey();
    EXPECT_FALSE(hotKey.isRegistered());
    hotKey.onPress = nullptr;
    // Index 1 is Alt+Super+S, which is free, so the earlier refusal must not keep this
    // registration from succeeding.
    store.setValue(HotKey::settingKey, 1);
    hotKey.registerKey();
    EXPECT_TRUE(hotKey.isRegistered());
    keys.press(KeyEvents::Shortcut{Qt::Key_S, Qt::AltModifier | Qt::MetaModifier});
    scheduler.advance(0); // no action set: nothing happens
}
