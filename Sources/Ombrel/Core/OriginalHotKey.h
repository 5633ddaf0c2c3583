#pragma once

#include "KeyEvents.h"

#include <functional>
#include <memory>
#include <optional>

// The global shortcut Ctrl+Alt+Super+V that pastes the user's own copy once. A shortcut another
// program holds is not taken, and one failed try is not repeated.
class OriginalHotKey
{
public:
    explicit OriginalHotKey(KeyEvents &keys);

    static const KeyEvents::Shortcut shortcut;

    std::function<void()> onPress;

    // Whether the shortcut is ours. Asking again gives the first answer.
    bool registerKey();
    void unregisterKey();
    bool isRegistered() const { return m_registration != nullptr; }

private:
    KeyEvents &m_keys;
    std::unique_ptr<HotKeyRegistration> m_registration;
    bool m_tried = false;
};
