#pragma once

#include <QFlags>
#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>

// A global shortcut held by the keyboard service; destroying it gives the shortcut back, and no
// call comes after that.
class HotKeyRegistration
{
public:
    virtual ~HotKeyRegistration() = default;
};

// The keyboard beyond our own windows: global shortcuts, the paste gestures seen before the
// focused window gets them, key presses posted as if typed, and which keys are down.
//
// An intercepted paste gesture is held back while the handler runs on the main thread and then
// goes on to the focused window unchanged; it is never swallowed or altered. The keyboard is
// given back on every path: when the handler returns, and at the latest `holdLimit` seconds after
// the press even if the handler is still running, unless the handler has claimed the key with
// keepPasteHeld() for a last short step (writing the clipboard the paste will read).
class KeyEvents
{
public:
    enum class PasteGesture {
        ControlV = 0x1,
        ControlShiftV = 0x2, // the terminals' paste
        ShiftInsert = 0x4,
    };
    Q_DECLARE_FLAGS(PasteGestures, PasteGesture)

    using PasteHandler = std::function<void(PasteGesture)>;

    struct Shortcut
    {
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers; // Control, Alt, Meta (the Super key) and Shift
        friend bool operator==(const Shortcut &, const Shortcut &) = default;
    };

    // The longest a paste gesture is ever held back.
    static constexpr double holdLimit = 1.0;

    virtual ~KeyEvents() = default;

    // From now on holds back `gestures` (none: stops intercepting) and calls `handler` for each.
    // A held key that repeats, and a paste posted by postPaste(), go on without a call.
    virtual void interceptPastes(PasteGestures gestures, PasteHandler handler) = 0;
    // From inside the paste handler: true while the gesture is still held, and from then on it
    // stays held until the handler returns or calls releasePaste(), whatever the hold limit;
    // false once the limit has let it go (what the handler would change now comes too late for
    // this paste).
    virtual bool keepPasteHeld() = 0;
    // From inside the paste handler: the held gesture goes on now.
    virtual void releasePaste() = 0;
    // Types `gesture` into the focused window (a terminal takes Ctrl+V as a literal ^V, so it gets
    // its own paste gesture). Our own hold on that key is lifted for the post, so the paste
    // reaches the window without coming back to the handler. False when nothing could be posted.
    virtual bool postPaste(PasteGesture gesture) = 0;
    // Calls `onPress` on the main thread each time the shortcut is pressed anywhere. Nothing when
    // another program holds the shortcut, or the keyboard cannot be reached.
    virtual std::unique_ptr<HotKeyRegistration> registerHotKey(const Shortcut &shortcut, std::function<void()> onPress)
        = 0;
    // The X server's time of the latest press of a registered shortcut; 0 before any. A window
    // brought forward for that press gives it to the window manager, which then lets it take the
    // front from the app the user was in.
    virtual unsigned long lastShortcutTime() const { return 0; }
    // Whether any of `modifiers`, or `key` when given, is held down right now.
    virtual bool isHeld(Qt::KeyboardModifiers modifiers, std::optional<Qt::Key> key) const = 0;
    // Why the keyboard cannot be reached here; empty when it can.
    virtual QString unavailableReason() const { return {}; }
    // Why the paste gestures cannot be held on this keyboard layout (no key gives V); empty when
    // they can.
    virtual QString pasteKeyProblem() const { return {}; }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KeyEvents::PasteGestures)
