/*
 * Watches one window through an event filter and its active state. Key presses are translated to
 * the suite's numbering and offered to it, and its answer decides whether the window still
 * receives them.
 */
#include "KeyboardNavigation.h"

#include "Suite.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

KeyboardNavigation::KeyboardNavigation(Suite &suite, QWindow &window, QObject *parent)
    : QObject(parent), m_suite(suite), m_window(window)
{
    m_window.installEventFilter(this);
    connect(&m_window, &QWindow::activeChanged, this, [this] {
        if (m_window.isActive())
            m_suite.menuDidOpen();
        else
            m_suite.menuDidClose();
    });
}

KeyboardNavigation::~KeyboardNavigation()
{
    // Uses the window by reference, so the window must outlive this object.
    m_window.removeEventFilter(this);
}

std::optional<quint16> KeyboardNavigation::keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
        return Suite::KeyReturn;
    case Qt::Key_Enter:
        return Suite::KeyKeypadEnter;
    case Qt::Key_Right:
        return Suite::KeyRightArrow;
    case Qt::Key_Down:
        return Suite::KeyDownArrow;
    case Qt::Key_Up:
        return Suite::KeyUpArrow;
    case Qt::Key_Comma:
        return Suite::KeyComma;
    case Qt::Key_BracketLeft:
        return Suite::KeyLeftBracket;
    case Qt::Key_Escape:
        return Suite::KeyEscape;
    default:
        return std::nullopt;
    }
}

bool KeyboardNavigation::isCommand(Qt::KeyboardModifiers modifiers)
{
    // Masking drops flags such as the keypad's, so Ctrl with the keypad's Enter still counts,
    // while Ctrl+Shift does not.
    const auto held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::ControlModifier;
}

namespace {
bool editingText(QWindow &window)
{
    auto *quick = qobject_cast<QQuickWindow *>(&window);
    QQuickItem *focus = quick ? quick->activeFocusItem() : nullptr;
    // Matched by class name, which also covers types derived from these, such as the text fields
    // of Qt Quick Controls.
    return focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
}
}

bool KeyboardNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Tested before the key is translated, so Return, Escape and the arrows keep their editing
        // meaning in a text field.
        if (editingText(m_window))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const auto code = keyCode(key->key());
        if (!code)
            return false;
        // True stops the event here; false lets the window handle it as usual.
        return m_suite.handleKey(*code, isCommand(key->modifiers()));
    }
    default:
        return false;
    }
}
