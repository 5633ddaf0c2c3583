/*
 * Turns global key presses into paste positions. The stored mask is read afresh whenever it is
 * needed, so the store is the one place that holds the pair. registerKeys() takes the table's keys
 * under that pair, and a press passes through pressed() and the scheduler before it reaches
 * onPaste. Registrations and waiting presses are both held as objects, and dropping them is what
 * cancels them.
 */
#include "HotKeys.h"

#include "SettingsStore.h"

#include <QVariantMap>

#include <algorithm>

const QString HotKeys::settingKey = QStringLiteral("ShortcutModifiers");

const std::vector<HotKeys::Choice> &HotKeys::choices()
{
    static const std::vector<Choice> rows = [] {
        std::vector<Choice> out;
        // Control with Command comes first: it is also the default, and symbol() falls back to the
        // first row.
        for (quint32 mask : {controlBit | commandBit, optionBit | commandBit, controlBit | optionBit,
                             shiftBit | commandBit, controlBit | shiftBit})
            out.push_back({ModifierMask::label(mask), mask});
        return out;
    }();
    return rows;
}

QVariantList HotKeys::choiceList()
{
    QVariantList out;
    for (const Choice &choice : choices())
        out << QVariantMap{{QStringLiteral("symbol"), choice.symbol}, {QStringLiteral("mask"), int(choice.mask)}};
    return out;
}

const std::array<HotKeys::Key, 10> &HotKeys::keys()
{
    static const std::array<Key, 10> table = [] {
        std::array<Key, 10> out{};
        out[0] = Key{100, 9, Qt::Key_V, 0};
        for (int digit = 1; digit <= 9; ++digit)
            out[digit] = Key{digit, digitKeyCodes[digit - 1], Qt::Key(Qt::Key_0 + digit), digit - 1};
        return out;
    }();
    return table;
}

quint32 HotKeys::modifiers(const SettingsStore &store)
{
    const std::optional<qint64> stored = SettingsStore::asInteger(store.value(settingKey));
    if (stored) {
        for (const Choice &choice : choices()) {
            // Compared in 64 bits: a stored 4294971648 would shrink to 4352 in 32 bits and pass
            // for the default.
            if (*stored == qint64(choice.mask))
                return choice.mask;
        }
    }
    return defaultMask;
}

QString HotKeys::symbol(const SettingsStore &store)
{
    const quint32 mask = modifiers(store);
    for (const Choice &choice : choices()) {
        if (choice.mask == mask)
            return choice.symbol;
    }
    return choices().front().symbol;
}

HotKeys::HotKeys(KeyEvents &keyEvents, SettingsStore &store, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_keyEvents(keyEvents), m_store(store), m_scheduler(scheduler)
{
}

HotKeys::~HotKeys()
{
    // The registrations call back into this object: they go before it does.
    unregister();
}

int HotKeys::registerShortcuts()
{
    // A repeated call takes nothing new, even when some keys were refused; reregister() tries
    // those again.
    if (!m_registered) {
        m_registered = true;
        registerKeys();
    }
    return registeredCount();
}

void HotKeys::reregister()
{
    // The old shortcuts are given back first, so that our own do not stand in the way of the new
    // ones.
    m_registrations.clear();
    registerKeys();
}

void HotKeys::unregister()
{
    m_registrations.clear();
    m_queuedPresses.clear(); // cancels presses not yet handed on
    m_registered = false;
}

void HotKeys::setModifierMask(int mask)
{
    const auto it = std::find_if(choices().begin(), choices().end(),
                                 [mask](const Choice &choice) { return qint64(choice.mask) == mask; });
    // With nothing stored yet, picking the default still goes through and is written down.
    if (it == choices().end() || (m_store.contains(settingKey) && modifierMask() == mask))
        return;
    // Stored first, because registerKeys() reads the pair from the store; changed() comes last,
    // when the new pair is in force.
    m_store.setValue(settingKey, mask);
    if (m_registered)
        reregister();
    Q_EMIT changed();
}

void HotKeys::registerKeys()
{
    const Qt::KeyboardModifiers pair = keyModifiers(modifiers(m_store));
    for (const Key &key : keys()) {
        // A shortcut another program holds is left out; the others still work.
        if (auto registration = m_keyEvents.registerHotKey({key.key, pair}, [this, position = key.position] {
                pressed(position);
            }))
            m_registrations.push_back(std::move(registration));
    }
}

void HotKeys::pressed(int position)
{
    // Handed on after the keyboard's own call has returned, as the press's own turn of the loop.
    m_queuedPresses.remove_if([](const ScheduledCall &call) { return !call.isActive(); });
    // The list keeps the call alive until it runs; finished ones are cleared at the next press.
    // onPaste is looked up when the call runs, not at the press.
    m_queuedPresses.push_back(m_scheduler.after(0, [this, position] {
        if (onPaste)
            onPaste(position);
    }));
}
