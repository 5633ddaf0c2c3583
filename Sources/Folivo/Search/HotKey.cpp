/*
 * Keeps at most one shortcut registered and passes its presses on through the scheduler.
 * registerKey reads the stored choice afresh, so a changed setting takes effect only when it is
 * called again.
 */
#include "HotKey.h"

#include "ModifierMask.h"
#include "SettingsStore.h"

const QString HotKey::settingKey = QStringLiteral("Shortcut");

const std::array<HotKey::Choice, 4> &HotKey::choices()
{
    using namespace ModifierMask;
    // A row's position is the number kept in the settings, so reordering the masks would change
    // what stored choices mean.
    static const std::array<Choice, 4> rows = [] {
        const std::array<quint32, 4> masks{control | option, option | command, control | command, control | shift};
        std::array<Choice, 4> out;
        for (size_t i = 0; i < masks.size(); ++i)
            out[i] = Choice{ModifierMask::label(masks[i]) + QLatin1Char('S'), masks[i]};
        return out;
    }();
    return rows;
}

int HotKey::choiceIndex(const SettingsStore &store)
{
    const std::optional<qint64> stored = SettingsStore::asInteger(store.value(settingKey));
    if (stored && *stored >= 0 && *stored < qint64(choices().size()))
        return int(*stored);
    return 0;
}

HotKey::HotKey(KeyEvents &keyEvents, SettingsStore &store, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_keyEvents(keyEvents), m_store(store), m_scheduler(scheduler)
{
}

HotKey::~HotKey()
{
    // The registration calls back into this object: it goes first.
    m_registration.reset();
}

void HotKey::registerKey()
{
    // Released before the new request; otherwise the old registration would still be held while
    // registerHotKey runs.
    m_registration.reset();
    const Choice &current = choice(m_store);
    m_registration = m_keyEvents.registerHotKey({Qt::Key_S, ModifierMask::keyModifiers(current.mask)},
                                                [this] { pressed(); });
    Q_EMIT changed();
}

void HotKey::unregister()
{
    m_registration.reset();
    m_queuedPresses.clear();
    Q_EMIT changed();
}

void HotKey::pressed()
{
    // Calls that have already run are dropped here, so the list doesn't grow with each press.
    m_queuedPresses.remove_if([](const ScheduledCall &call) { return !call.isActive(); });
    m_queuedPresses.push_back(m_scheduler.after(0, [this] {
        // Looked up when the call runs, so a handler replaced meanwhile is the one used.
        if (onPress)
            onPress();
    }));
}
