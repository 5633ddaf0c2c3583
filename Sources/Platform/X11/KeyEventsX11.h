#pragma once

#include "KeyEvents.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class QSocketNotifier;
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// The keyboard on an X11 display, over a connection of its own read through a QSocketNotifier.
//
// Paste gestures: a synchronous XInput2 passive grab, per master keyboard, on the root window of
// every keycode that gives the key (v, or Insert), with the gesture's modifiers in every Caps Lock
// and Num Lock variant. A press freezes the keyboard and comes to us; after the handler the press
// is replayed unchanged, so the focused window gets it as if nothing had been in the way. A
// watchdog thread replays it anyway once the hold limit passes. A posted paste lifts our grabs of
// its key for the post: the server runs one client's requests in order, so the posted presses
// pass between the ungrab and the grab that follows them.
//
// The V key is the one whose symbols hold a Latin v; on a layout with none (Cyrillic, Greek...)
// it is the key in the place of V on a US keyboard, where apps look for Ctrl+V too.
//
// Shortcuts: XGrabKey in every lock variant; a shortcut another program holds (BadAccess) is
// given back whole. Both kinds of grab are taken again when the keyboard mapping or the set of
// keyboards changes.
class KeyEventsX11 final : public QObject, public KeyEvents
{
    Q_OBJECT

public:
    // Connects to $DISPLAY; unavailableReason() says why when it cannot be used.
    explicit KeyEventsX11(QObject *parent = nullptr);
    ~KeyEventsX11() override;

    void interceptPastes(PasteGestures gestures, PasteHandler handler) override;
    bool keepPasteHeld() override;
    void releasePaste() override;
    bool postPaste(PasteGesture gesture) override;
    std::unique_ptr<HotKeyRegistration> registerHotKey(const Shortcut &shortcut, std::function<void()> onPress) override;
    bool isHeld(Qt::KeyboardModifiers modifiers, std::optional<Qt::Key> key) const override;
    QString unavailableReason() const override { return m_reason; }
    QString pasteKeyProblem() const override { return m_pasteKeyProblem; }
    unsigned long lastShortcutTime() const override { return m_lastShortcutTime; }

private:
    class Registration;
    using Grab = std::pair<int, unsigned>; // keycode, modifier mask
    struct PasteGrab
    {
        int device = 0;
        int keycode = 0;
        unsigned modifiers = 0;
        friend bool operator==(const PasteGrab &, const PasteGrab &) = default;
    };
    struct HotKey
    {
        Shortcut shortcut;
        std::function<void()> onPress;
        std::vector<Grab> grabs;
    };
    struct Held
    {
        int device = 0;
        unsigned long time = 0;
        quint64 serial = 0;
        std::chrono::steady_clock::time_point until;
        bool kept = false; // claimed by the handler: the limit no longer lets it go
    };

    bool connect();
    void readEvents();
    void readQueuedLater() const;
    void handle(XEvent &event);
    void handlePasteKey(int device, int keycode, unsigned modifiers, unsigned long time, bool repeat);
    void handleHotKey(int keycode, unsigned modifiers, unsigned long time);
    void readKeyboard();
    void regrabAll();
    std::vector<PasteGrab> wantedPasteGrabs() const;
    void applyPasteGrabs();
    std::vector<Grab> hotKeyGrabs(const Shortcut &shortcut) const;
    void ungrabPastes();
    bool grabHotKey(HotKey &hotKey);
    void ungrabHotKey(HotKey &hotKey);
    void unregister(quint64 id);
    void findDevices();
    std::vector<int> keycodesOf(unsigned long keysym) const;
    int keycodeNamed(const char *name) const;
    bool grabPasteKey(const PasteGrab &grab);
    void ungrabPasteKey(const PasteGrab &grab);
    unsigned maskOf(Qt::KeyboardModifiers modifiers) const;
    std::vector<unsigned> lockVariants(unsigned modifiers) const;

    void hold(int device, unsigned long time);
    void release();
    void watch();

    QString m_reason;
    Display *m_display = nullptr;
    unsigned long m_root = 0;
    int m_xiOpcode = 0;
    int m_xkbEventBase = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_reading = false;

    unsigned m_altMask = 0;
    unsigned m_superMask = 0;
    unsigned m_numLockMask = 0;
    std::vector<int> m_vKeycodes;
    int m_postedVKeycode = 0; // the V key a posted paste presses
    std::vector<int> m_insertKeycodes;
    QString m_pasteKeyProblem;

    PasteGestures m_gestures;
    PasteHandler m_handler;
    std::vector<PasteGrab> m_pasteGrabs;
    std::map<quint64, HotKey> m_hotKeys;
    quint64 m_nextId = 1;
    std::set<int> m_masterKeyboards;

    // The paste gesture held back now, and the thread that lets it go at the hold limit.
    mutable std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    std::optional<Held> m_held;
    unsigned long m_lastShortcutTime = 0;
    quint64 m_holdSerial = 0;
    bool m_stopping = false;
    std::thread m_watchdog;
};
