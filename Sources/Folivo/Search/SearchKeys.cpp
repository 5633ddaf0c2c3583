/*
 * Maps one key press to one window action from the key, the held modifiers, the text selection and
 * whether the query is empty, and keeps no state.
 */
#include "SearchKeys.h"

namespace SearchKeys {

Action action(int key, Qt::KeyboardModifiers modifiers, bool textSelected, bool queryEmpty)
{
    // The keypad flag comes with keypad keys and some arrows; it is no modifier the user holds.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // Compared for equality, so Ctrl+Shift+C is not a copy and passes on.
    const bool onlyCtrl = held == Qt::ControlModifier;
    const bool plain = held == Qt::NoModifier;
    switch (key) {
    case Qt::Key_C:
        // With text selected the key passes, leaving the copy to the field.
        return onlyCtrl && !textSelected ? Action::copy : Action::pass;
    case Qt::Key_R:
        return onlyCtrl ? Action::reveal : Action::pass;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onlyCtrl)
            return Action::insert;
        return plain ? Action::open : Action::pass;
    case Qt::Key_Escape:
        return Action::escape;
    case Qt::Key_Left:
        // Once a query is typed, the arrow passes on and can move the text cursor.
        return plain && queryEmpty ? Action::left : Action::pass;
    case Qt::Key_Right:
        return plain && queryEmpty ? Action::right : Action::pass;
    case Qt::Key_Down:
        return plain ? Action::down : Action::pass;
    case Qt::Key_Up:
        return plain ? Action::up : Action::pass;
    default:
        return Action::pass;
    }
}

} // namespace SearchKeys
