#pragma once

#include <QObject>

#include <optional>

class QWindow;
class Suite;

// Ties the panel window to the suite: the window turning active or inactive is the panel opening
// or closing, and each key press in it goes to the suite first, unless a text field is being
// edited. A key the suite used reaches no control.
class KeyboardNavigation : public QObject
{
    Q_OBJECT

public:
    KeyboardNavigation(Suite &suite, QWindow &window, QObject *parent = nullptr);
    ~KeyboardNavigation() override;

    // The suite's number for a Qt key (Suite::KeyCode, the panel's own numbering, not an X key
    // code); nothing for keys the suite does not know.
    static std::optional<quint16> keyCode(int qtKey);
    // Ctrl alone: the modifier of the panel's own shortcuts (Ctrl+, Ctrl+[ Ctrl+Q).
    static bool isCommand(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Suite &m_suite;
    QWindow &m_window;
};
