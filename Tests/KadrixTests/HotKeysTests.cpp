/*
 * Tests the global paste shortcuts: which modifier pair a stored setting yields, which keys are
 * registered under it, and which position a press hands to onPaste. Presses enter through the fake
 * keyboard and reach the handler only when the fake scheduler advances, so a test can act between
 * the two. Stored masks are checked against a table without a HotKeys object; the other tests
 * follow registering, changing the pair, stopping and destruction.
 */
#include "FakeClock.h"
#include "FakeKeyEvents.h"
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "HotKeys.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const Qt::KeyboardModifiers ctrlSuper = Qt::ControlModifier | Qt::MetaModifier;
const Qt::KeyboardModifiers altSuper = Qt::AltModifier | Qt::MetaModifier;

class HotKeysTest : public ::testing::Test
{
protected:
    HotKeysTest()
    {
        // Every position handed on is recorded in order, so a test can check both what arrived and
        // that nothing else did.
        hotKeys.onPaste = [this](int position) { positions.push_back(position); };
    }
    // The user presses the pair with a key; the press is handed on at the next turn.
    void press(Qt::Key key, Qt::KeyboardModifiers pair = ctrlSuper)
    {
        keys.press(KeyEvents::Shortcut{key, pair});
        scheduler.advance(0.001);
    }
    QList<KeyEvents::Shortcut> activeShortcuts() const { return keys.activeShortcuts(); }

    // HotKeys refers to the keyboard, store and scheduler, so they are declared before it: members
    // are destroyed in reverse order, and HotKeys still needs the keyboard to give its shortcuts
    // back.
    FakeKeyEvents keys;
    FakeSettingsStore store;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    HotKeys hotKeys{keys, store, scheduler};
    std::vector<int> positions;
};

// A stored value with the mask, label and Qt modifiers it must lead to; an undefined value stands
// for a setting that was never written.
struct ChoiceCase
{
    const char *name;
    QJsonValue stored;
    quint32 mask;
    QString symbol;
    Qt::KeyboardModifiers pair;
};

class HotKeysChoices : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(HotKeysChoices, StoredValueGivesThePair)
{
    FakeSettingsStore store;
    if (!GetParam().stored.isUndefined())
        store.setValue(HotKeys::settingKey, GetParam().stored);
    EXPECT_EQ(HotKeys::modifiers(store), GetParam().mask);
    EXPECT_EQ(HotKeys::symbol(store), GetParam().symbol);
    EXPECT_EQ(HotKeys::keyModifiers(HotKeys::modifiers(store)), GetParam().pair);
}

// Each mask is a sum of bits: 256 for Super, 512 for Shift, 2048 for Alt and 4096 for Ctrl, so
// 4352 is Ctrl+Super. Only the five pairs are accepted; a single modifier, zero, a negative
// number, a text or a number beyond 32 bits gives the default 4352. The large one has 4352 in its
// low 32 bits, with one more bit above them.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotKeysChoices,
    ::testing::Values(
        ChoiceCase{"absent", QJsonValue::Undefined, 4352, u"Ctrl+Super+"_s, ctrlSuper},
        ChoiceCase{"control_command", 4352, 4352, u"Ctrl+Super+"_s, ctrlSuper},
        ChoiceCase{"option_command", 2304, 2304, u"Alt+Super+"_s, altSuper},
        ChoiceCase{"control_option", 6144, 6144, u"Ctrl+Alt+"_s, Qt::ControlModifier | Qt::AltModifier},
        ChoiceCase{"shift_command", 768, 768, u"Shift+Super+"_s, Qt::ShiftModifier | Qt::MetaModifier},
        ChoiceCase{"control_shift", 4608, 4608, u"Ctrl+Shift+"_s, Qt::ControlModifier | Qt::ShiftModifier},
        ChoiceCase{"command_alone_falls_back", 256, 4352, u"Ctrl+Super+"_s, ctrlSuper},
        ChoiceCase{"zero_falls_back", 0, 4352, u"Ctrl+Super+"_s, ctrlSuper},
        ChoiceCase{"negative_falls_back", -4352, 4352, u"Ctrl+Super+"_s, ctrlSuper},
        ChoiceCase{"beyond_32_bits_falls_back", double(0x100001100LL), 4352, u"Ctrl+Super+"_s, ctrlSuper},
        ChoiceCase{"text_falls_back", u"2304"_s, 4352, u"Ctrl+Super+"_s, ctrlSuper}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HotKeysTest, RegistersVAndTheNineDigitsUnderThePair)
{
    EXPECT_EQ(hotKeys.registerShortcuts(), 10);
    const QList<KeyEvents::Shortcut> shortcuts = activeShortcuts();
    ASSERT_EQ(shortcuts.size(), 10);
    EXPECT_EQ(shortcuts.front(), (KeyEvents::Shortcut{Qt::Key_V, ctrlSuper}));
    // V sits at index 0, so each digit's index equals the digit.
    for (int digit = 1; digit <= 9; ++digit)
        EXPECT_EQ(shortcuts[digit], (KeyEvents::Shortcut{Qt::Key(Qt::Key_0 + digit), ctrlSuper}));
}

TEST_F(HotKeysTest, PressHandsThePositionOnAtTheNextTurn)
{
    hotKeys.registerShortcuts();
    // Goes to the keyboard directly, since the fixture's press() would advance the scheduler at
    // once and hide the delay checked next.
    keys.press(KeyEvents::Shortcut{Qt::Key_4, ctrlSuper});
    EXPECT_TRUE(positions.empty()); // not inside the keyboard's call
    scheduler.advance(0.001);
    press(Qt::Key_V);
    press(Qt::Key_1);
    press(Qt::Key_9);
    // Digits count from one and positions from zero: 4 gives 3, V and 1 both give the latest at 0,
    // and 9 gives 8.
    EXPECT_EQ(positions, (std::vector<int>{3, 0, 0, 8}));
}

TEST_F(HotKeysTest, PressWithoutHandlerDoesNothing)
{
    hotKeys.onPaste = nullptr;
    hotKeys.registerShortcuts();
    press(Qt::Key_V);
    EXPECT_TRUE(positions.empty());
}

TEST_F(HotKeysTest, RegisteringTwiceTakesEachShortcutOnce)
{
    EXPECT_EQ(hotKeys.registerShortcuts(), 10);
    // The second call still reports the ten held but adds no registration; a doubled one would
    // hand the press below on twice.
    EXPECT_EQ(hotKeys.registerShortcuts(), 10);
    EXPECT_EQ(keys.registered.size(), 10u);
    press(Qt::Key_2);
    EXPECT_EQ(positions, (std::vector<int>{1}));
}

TEST_F(HotKeysTest, ShortcutHeldElsewhereIsLeftOut)
{
    // Must be taken before registering, which then reports nine. The gap does not shift the
    // others: 4 still gives position 3.
    keys.takenByOthers << KeyEvents::Shortcut{Qt::Key_3, ctrlSuper};
    EXPECT_EQ(hotKeys.registerShortcuts(), 9);
    press(Qt::Key_3);
    press(Qt::Key_4);
    EXPECT_EQ(positions, (std::vector<int>{3}));
}

TEST_F(HotKeysTest, ChangeWhileRegisteredTakesTheNewPair)
{
    hotKeys.registerShortcuts();
    int changes = 0;
    QObject::connect(&hotKeys, &HotKeys::changed, [&] { ++changes; });
    // Swaps the registrations at once: the count stays at ten, the old pair goes silent, and the
    // new mask is stored and announced once.
    hotKeys.setModifierMask(2304);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.value(HotKeys::settingKey).toInteger(), 2304);
    EXPECT_EQ(keys.activeRegistrations(), 10);
    press(Qt::Key_5); // the old pair
    EXPECT_TRUE(positions.empty());
    press(Qt::Key_5, altSuper);
    EXPECT_EQ(positions, (std::vector<int>{4}));
    EXPECT_EQ(hotKeys.symbol(), u"Alt+Super+"_s);
}

TEST_F(HotKeysTest, ChangeWhileUnregisteredTakesNothingUntilRegistered)
{
    hotKeys.setModifierMask(768);
    // The change is only remembered here; the registration that follows picks it up.
    EXPECT_TRUE(keys.registered.empty());
    hotKeys.registerShortcuts();
    press(Qt::Key_V, Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_EQ(positions, (std::vector<int>{0}));
}

TEST_F(HotKeysTest, OnlyTheChoicesAreStored)
{
    // Super alone is not one of the pairs, so it is refused before it reaches the store.
    hotKeys.setModifierMask(256);
    EXPECT_FALSE(store.contains(HotKeys::settingKey));
    int changes = 0;
    QObject::connect(&hotKeys, &HotKeys::changed, [&] { ++changes; });
    hotKeys.setModifierMask(4608);
    // Setting the pair already in use announces nothing, hence one change for two calls.
    hotKeys.setModifierMask(4608);
    EXPECT_EQ(changes, 1);
}

TEST_F(HotKeysTest, TenAfterStopAndStart)
{
    // Repeated rounds would expose shortcuts left behind by a stop, or a start that no longer
    // takes all ten.
    for (int round = 0; round < 3; ++round) {
        hotKeys.registerShortcuts();
        hotKeys.unregister();
        EXPECT_EQ(keys.activeRegistrations(), 0);
    }
    EXPECT_EQ(hotKeys.registerShortcuts(), 10);
    EXPECT_EQ(keys.activeRegistrations(), 10);
}

TEST_F(HotKeysTest, PressQueuedBeforeStopDoesNothingAfterIt)
{
    hotKeys.registerShortcuts();
    keys.press(KeyEvents::Shortcut{Qt::Key_V, ctrlSuper});
    // The press is already queued when the shortcuts go, so giving them back is not enough: the
    // queued call must also come to nothing.
    hotKeys.unregister();
    scheduler.advance(1.0);
    EXPECT_TRUE(positions.empty());
}

TEST_F(HotKeysTest, DestroyingGivesTheShortcutsBack)
{
    // Outlives the block, so it can still be asked for its registrations once the HotKeys object
    // is gone. The scheduler outlives it too and may still hold the queued press, which must not
    // touch the destroyed object.
    FakeKeyEvents local;
    {
        HotKeys owned(local, store, scheduler);
        owned.onPaste = [this](int position) { positions.push_back(position); };
        owned.registerShortcuts();
        local.press(KeyEvents::Shortcut{Qt::Key_V, ctrlSuper});
    }
    EXPECT_EQ(local.activeRegistrations(), 0);
    scheduler.advance(1.0); // the press queued before the end reaches nothing
    EXPECT_TRUE(positions.empty());
}

} // namespace
