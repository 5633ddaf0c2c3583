/*
 * Translates stored shortcut masks into Qt modifiers and into label text, ignoring bits other than
 * the four named ones.
 */
#include "ModifierMask.h"

Qt::KeyboardModifiers ModifierMask::keyModifiers(quint32 mask)
{
    Qt::KeyboardModifiers out;
    if (mask & command)
        out |= Qt::MetaModifier;
    if (mask & shift)
        out |= Qt::ShiftModifier;
    if (mask & option)
        out |= Qt::AltModifier;
    if (mask & control)
        out |= Qt::ControlModifier;
    return out;
}

// For 4352 (0x1100) this gives "Ctrl+Super+"; the trailing plus is ready for the key, and 0 gives
// an empty string.
QString ModifierMask::label(quint32 mask)
{
    QString out;
    if (mask & control)
        out += QStringLiteral("Ctrl+");
    if (mask & shift)
        out += QStringLiteral("Shift+");
    if (mask & option)
        out += QStringLiteral("Alt+");
    if (mask & command)
        out += QStringLiteral("Super+");
    return out;
}
