#pragma once

#include <QString>
#include <Qt>

// The modifier masks that stored shortcut choices are written in, one bit per modifier key:
// `command` is Super, `shift` Shift, `option` Alt and `control` Ctrl. The bit values never change,
// since settings files hold masks built from them (Kadrix's "ShortcutModifiers", 4352 for
// Ctrl+Super): a choice stored by any version keeps its meaning. Kadrix's pair of keys and
// Folivo's search shortcut both use them.
namespace ModifierMask {

constexpr quint32 command = 0x0100;
constexpr quint32 shift = 0x0200;
constexpr quint32 option = 0x0800;
constexpr quint32 control = 0x1000;

// The keyboard modifiers a mask stands for.
Qt::KeyboardModifiers keyModifiers(quint32 mask);
// How the pair is written before a key, in the desktop's order: "Ctrl+Alt+", "Shift+Super+".
QString label(quint32 mask);

} // namespace ModifierMask
