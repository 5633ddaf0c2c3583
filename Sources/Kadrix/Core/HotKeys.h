#pragma once

#include "KeyEvents.h"
#include "ModifierMask.h"
#include "Scheduler.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class SettingsStore;

// Kadrix's ten global shortcuts: a modifier pair plus V pastes the newest screenshot, the same
// pair plus a digit 1 to 9 the screenshot at that place in the recent list (1 is the newest).
// The pair is a setting with five allowed values; changing it through setModifierMask() stores it
// and emits changed(), and registered shortcuts are taken again under the new pair.
//
// The masks are the kit's modifier bits (ModifierMask), whose values settings files hold, so a
// stored choice stays valid: `commandBit` is Super, `optionBit` Alt, `controlBit` Ctrl.
class HotKeys : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int modifierMask READ modifierMask WRITE setModifierMask NOTIFY changed FINAL)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList choices READ choiceList CONSTANT FINAL)

public:
    struct Choice
    {
        QString symbol; // "Ctrl+Super+": written before the key
        quint32 mask;
    };
    struct Key
    {
        int id;        // the shortcut's number: 100 for V, else its digit
        int keyCode;   // the key's number in digitKeyCodes' numbering (V is 9), not an X key code
        Qt::Key key;
        int position;  // handed to onPaste: 0 is the newest
    };

    // The modifier bits the stored masks are built from.
    static constexpr quint32 commandBit = ModifierMask::command;
    static constexpr quint32 shiftBit = ModifierMask::shift;
    static constexpr quint32 optionBit = ModifierMask::option;
    static constexpr quint32 controlBit = ModifierMask::control;
    static constexpr quint32 defaultMask = controlBit | commandBit; // 4352

    static const QString settingKey; // "ShortcutModifiers"
    static const std::vector<Choice> &choices();
    // The choices for the picker: each a map of "symbol" and "mask".
    static QVariantList choiceList();
    // The numbers of the digit keys 1 to 9 by their place on the ANSI layout (5 and 6, 8 and 9 are
    // not in ascending order); shortcuts are taken by `Key::key`, so the layout does not matter.
    static constexpr std::array<int, 9> digitKeyCodes{18, 19, 20, 21, 23, 22, 26, 28, 25};
    // The ten shortcuts in registration order: V first, then 1 to 9.
    static const std::array<Key, 10> &keys();

    // The stored pair when it is one of the choices, else Control and Command.
    static quint32 modifiers(const SettingsStore &store);
    static QString symbol(const SettingsStore &store);
    // The keyboard modifiers a mask stands for.
    static Qt::KeyboardModifiers keyModifiers(quint32 mask) { return ModifierMask::keyModifiers(mask); }

    HotKeys(KeyEvents &keyEvents, SettingsStore &store, Scheduler &scheduler, QObject *parent = nullptr);
    ~HotKeys() override;

    // What a pressed shortcut does, given the position; nothing while unset.
    std::function<void(int position)> onPaste;

    // Takes the shortcuts when not yet done; the number held now (0 to 10).
    int registerShortcuts();
    // Takes the shortcuts again under the current pair.
    void reregister();
    // Gives every shortcut back; a press already on its way does nothing.
    void unregister();
    bool isRegistered() const { return m_registered; }
    int registeredCount() const { return int(m_registrations.size()); }

    int modifierMask() const { return int(modifiers(m_store)); }
    QString symbol() const { return symbol(m_store); }
    // Stores the pair (only one of the choices) and emits changed().
    void setModifierMask(int mask);

Q_SIGNALS:
    void changed();

private:
    void registerKeys();
    void pressed(int position);

    KeyEvents &m_keyEvents;
    SettingsStore &m_store;
    Scheduler &m_scheduler;
    bool m_registered = false;
    std::vector<std::unique_ptr<HotKeyRegistration>> m_registrations;
    std::list<ScheduledCall> m_queuedPresses;
};
