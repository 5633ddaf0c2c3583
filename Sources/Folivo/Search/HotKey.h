#pragma once

#include "KeyEvents.h"
#include "Scheduler.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <list>
#include <memory>

class SettingsStore;

// Folivo's global search shortcut: S with one of four modifier pairs, the choice stored under
// "Shortcut" as the index of its row. The pair's bits are the kit's modifier bits (ModifierMask),
// the same Kadrix stores its pair in.
class HotKey : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label NOTIFY changed FINAL)
    Q_PROPERTY(bool registered READ isRegistered NOTIFY changed FINAL)

public:
    struct Choice
    {
        QString label; // "Ctrl+Alt+S"
        quint32 mask;
    };
    static const QString settingKey; // "Shortcut"
    static const std::array<Choice, 4> &choices();
    // The stored row when it is 0 to 3; any other value, or none, is row 0.
    static int choiceIndex(const SettingsStore &store);
    static const Choice &choice(const SettingsStore &store) { return choices()[choiceIndex(store)]; }

    HotKey(KeyEvents &keyEvents, SettingsStore &store, Scheduler &scheduler, QObject *parent = nullptr);
    ~HotKey() override;

    // What a press does; called on the main thread after the keyboard's own call returned.
    std::function<void()> onPress;

    // Takes the shortcut of the current choice, giving back the one held before; calling it
    // again applies a new choice.
    void registerKey();
    // Gives the shortcut back; a press already on its way does nothing. onPress stays.
    void unregister();
    // True when the last registerKey() got the shortcut: false when another program holds it.
    bool isRegistered() const { return m_registration != nullptr; }
    QString label() const { return choice(m_store).label; }

Q_SIGNALS:
    void changed();

private:
    void pressed();

    KeyEvents &m_keyEvents;
    SettingsStore &m_store;
    Scheduler &m_scheduler;
    std::unique_ptr<HotKeyRegistration> m_registration;
    std::list<ScheduledCall> m_queuedPresses;
};
