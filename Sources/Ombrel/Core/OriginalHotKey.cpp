/*
 * Keeps the shortcut by owning its registration object; registerKey answers from the first try
 * until unregisterKey drops the registration and clears the flag, after which the keyboard is
 * asked afresh.
 */
#include "OriginalHotKey.h"

const KeyEvents::Shortcut OriginalHotKey::shortcut{Qt::Key_V, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier};

OriginalHotKey::OriginalHotKey(KeyEvents &keys) : m_keys(keys) {}

bool OriginalHotKey::registerKey()
{
    if (m_tried)
        return isRegistered();
    m_tried = true;
    m_registration = m_keys.registerHotKey(shortcut, [this] {
        if (onPress)
            onPress();
    });
    return isRegistered();
}

void OriginalHotKey::unregisterKey()
{
    m_registration.reset();
    m_tried = false;
}
