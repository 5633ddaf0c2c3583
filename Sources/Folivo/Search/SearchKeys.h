#pragma once

#include <Qt>

// The search window's keys: what a key press in the window does, before the focused control
// sees it. Ctrl is the modifier of the window's own shortcuts, as in the desktop's other apps.
namespace SearchKeys {

enum class Action {
    pass,    // the focused control gets the key
    copy,    // Ctrl+C with no text selected in the field
    reveal,  // Ctrl+R
    insert,  // Ctrl+Return
    open,    // Return
    escape,  // empties the query, else hides the window
    left,    // -1, only while the query is empty
    right,   // +1, only while the query is empty
    down,    // + columns
    up,      // - columns
};

Action action(int key, Qt::KeyboardModifiers modifiers, bool textSelected, bool queryEmpty);

} // namespace SearchKeys
