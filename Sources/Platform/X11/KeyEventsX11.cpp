/*
 * Grabs paste keys and global shortcuts on an X connection of its own, posts pastes through XTEST
 * and reads which keys are down. A socket notifier drives readEvents(), and handle() sends each
 * event on: XInput 2 presses to the paste handler, core presses to the shortcuts, keyboard changes
 * to regrabAll(). A paste grab freezes the keyboard, so each press is recorded in m_held and must
 * be replayed exactly once, by release() or by the watchdog thread; m_holdMutex decides which.
 * Calls that wait for a server reply end with readQueuedLater(), because events read along with
 * the reply no longer wake the notifier.
 */
#include "KeyEventsX11.h"

#include "X11Connection.h"
#include "X11ErrorTrap.h"

#include <QByteArray>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds millis(double seconds)
{
    // Fractions of a millisecond are cut off: a limit of 1.0 gives 1000 ms.
    return std::chrono::milliseconds(qint64(seconds * 1000.0));
}

// Letters, digits and function keys are consecutive in both Qt and X11, so an offset is enough:
// Key_C is Key_A + 2 and gives XK_a + 2, which is XK_c. A key not covered here gives NoSymbol, for
// which keycodesOf() finds no keycodes, so such a shortcut cannot be registered.
unsigned long keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Down: return XK_Down;
    default: return NoSymbol;
    }
}

// The key map holds one bit per keycode: keycode 55 is bit 7 of byte 6. Keycode 0 marks an unused
// slot in the modifier map and never counts as down.
bool isDown(const char keys[32], int keycode)
{
    return keycode > 0 && keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8)));
}

}

// A registered shortcut; gives it back when destroyed, unless the service went first.
class KeyEventsX11::Registration final : public HotKeyRegistration
{
public:
    Registration(KeyEventsX11 *owner, quint64 id) : m_owner(owner), m_id(id) {}
    ~Registration() override
    {
        if (m_owner)
            m_owner->unregister(m_id);
    }

private:
    // Turns null when the service is destroyed, so a registration may outlive it.
    QPointer<KeyEventsX11> m_owner;
    quint64 m_id;
};

KeyEventsX11::KeyEventsX11(QObject *parent) : QObject(parent)
{
    // After a failure m_display stays null, and the public methods test that before they use the
    // connection; m_reason keeps the explanation.
    if (!connect()) {
        if (m_display) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        return;
    }
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &KeyEventsX11::readEvents);
    // Requests made while connecting may already have queued events.
    QTimer::singleShot(0, this, &KeyEventsX11::readEvents);
}

KeyEventsX11::~KeyEventsX11()
{
    {
        // Set under the mutex, or the watchdog could test m_stopping just before the change, then
        // sleep through the notification and never be joined.
        const std::lock_guard lock(m_holdMutex);
        m_stopping = true;
    }
    m_holdChanged.notify_all();
    // The watchdog replays keys on m_display, so it must have ended before the connection is
    // closed.
    if (m_watchdog.joinable())
        m_watchdog.join();
    if (!m_display)
        return;
    // A press still held here would otherwise leave the keyboard frozen until the connection
    // closes.
    release();
    ungrabPastes();
    for (auto &[id, hotKey] : m_hotKeys)
        ungrabHotKey(hotKey);
    XCloseDisplay(m_display);
}

bool KeyEventsX11::connect()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) {
        m_reason = QStringLiteral("Needs an X11 session: this desktop gives no X11 display.");
        return false;
    }
    XInitThreads(); // the watchdog thread lets a held key go on the same connection
    m_display = X11Connection::open(name);
    if (!m_display) {
        m_reason = QStringLiteral("Can't open the X11 display %1.").arg(QString::fromLocal8Bit(name));
        return false;
    }
    m_root = DefaultRootWindow(m_display);

    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &m_xiOpcode, &event, &error)
        || XIQueryVersion(m_display, &major, &minor) != Success) {
        m_reason = QStringLiteral("The X server has no XInput 2, which is needed to see keys before the app does.");
        return false;
    }
    int xtestEvent = 0;
    int xtestError = 0;
    int xtestMajor = 0;
    int xtestMinor = 0;
    if (!XTestQueryExtension(m_display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor)) {
        m_reason = QStringLiteral("The X server has no XTEST extension, which is needed to post key presses.");
        return false;
    }

    // XKB is optional. Without it the event base is -1, which makes handle() skip XKB events and
    // keycodeNamed() find nothing.
    int xkbOpcode = 0;
    int xkbError = 0;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(m_display, &xkbOpcode, &m_xkbEventBase, &xkbError, &xkbMajor, &xkbMinor))
        XkbSelectEvents(m_display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    else
        m_xkbEventBase = -1;

    // Reports master keyboards being added or removed. Paste grabs are made per device id, so a
    // new keyboard has none until regrabAll() runs.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, int(sizeof(bits)), bits};
    XISelectEvents(m_display, m_root, &mask, 1);

    // Must come after the XKB query, because the fallback search for a V key depends on
    // m_xkbEventBase.
    readKeyboard();
    XFlush(m_display);
    return true;
}

void KeyEventsX11::interceptPastes(PasteGestures gestures, PasteHandler handler)
{
    // Replaced before the early return, so a call with the same gestures but another handler still
    // takes effect.
    m_handler = std::move(handler);
    if (!m_display || gestures == m_gestures)
        return;
    m_gestures = gestures;
    // With no gestures the wanted set is empty, and this gives back every paste grab.
    applyPasteGrabs();
    XFlush(m_display);
    readQueuedLater();
}

// Presses the modifiers, then the key, and releases them in reverse. Control+Shift+V becomes
// Control down, Shift down, V down, V up, Shift up, Control up.
bool KeyEventsX11::postPaste(PasteGesture gesture)
{
    if (!m_display)
        return false;
    int key = m_postedVKeycode;
    std::vector<unsigned long> modifiers{XK_Control_L};
    if (gesture == PasteGesture::ControlShiftV) {
        modifiers.push_back(XK_Shift_L);
    } else if (gesture == PasteGesture::ShiftInsert) {
        key = m_insertKeycodes.empty() ? 0 : m_insertKeycodes.front();
        modifiers = {XK_Shift_L};
    }
    std::vector<unsigned> modifierKeys;
    for (const unsigned long keysym : modifiers)
        modifierKeys.push_back(XKeysymToKeycode(m_display, keysym));
    // Keycode 0 means the layout has no such key. Checked before any grab is lifted, so a failed
    // call changes nothing.
    if (!key || std::count(modifierKeys.begin(), modifierKeys.end(), 0u))
        return false;

    // Our own grab of the key would hold the post and hand it back to us. Every grab of ours on
    // the key (whatever modifiers the user still holds) is lifted for the post and taken again
    // right after it; the server runs these requests in order, so only the posted presses pass
    // in between.
    std::vector<PasteGrab> lifted;
    for (const PasteGrab &grab : m_pasteGrabs) {
        if (grab.keycode == key) {
            ungrabPasteKey(grab);
            lifted.push_back(grab);
        }
    }
    for (const unsigned modifier : modifierKeys)
        XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(m_display, unsigned(key), True, CurrentTime);
    XTestFakeKeyEvent(m_display, unsigned(key), False, CurrentTime);
    for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    for (const PasteGrab &grab : lifted) {
        // Grabs are matched by device, keycode and modifiers. One that cannot be retaken must
        // leave m_pasteGrabs, or applyPasteGrabs() would take it for still active and not try it
        // again.
        if (!grabPasteKey(grab))
            std::erase(m_pasteGrabs, grab); // another client took it meanwhile
    }
    // Needed when no grab was lifted: then no request above waits for a reply, and the fake
    // presses could stay in the output buffer.
    XFlush(m_display);
    readQueuedLater();
    return true;
}

bool KeyEventsX11::keepPasteHeld()
{
    // Under the mutex there are two outcomes: the watchdog has already let the key go and this
    // returns false, or it finds `kept` set and goes on waiting.
    const std::lock_guard lock(m_holdMutex);
    if (!m_held)
        return false;
    m_held->kept = true;
    return true;
}

void KeyEventsX11::releasePaste()
{
    // The release at the end of handlePasteKey() then finds nothing held and does nothing.
    release();
}

std::unique_ptr<HotKeyRegistration> KeyEventsX11::registerHotKey(const Shortcut &shortcut, std::function<void()> onPress)
{
    if (!m_display)
        return nullptr;
    HotKey hotKey{shortcut, std::move(onPress), {}};
    const bool grabbed = grabHotKey(hotKey);
    // Queued even when the grab failed, since the attempt itself exchanged messages with the
    // server.
    readQueuedLater();
    if (!grabbed)
        return nullptr;
    const quint64 id = m_nextId++;
    m_hotKeys.emplace(id, std::move(hotKey));
    return std::make_unique<Registration>(this, id);
}

// Asks the server for the present state rather than tracking events. One match is enough: any
// wanted modifier, or the key, makes it true.
bool KeyEventsX11::isHeld(Qt::KeyboardModifiers modifiers, std::optional<Qt::Key> key) const
{
    if (!m_display)
        return false;
    char keys[32] = {};
    XQueryKeymap(m_display, keys);
    readQueuedLater();

    const unsigned wanted = maskOf(modifiers);
    if (wanted) {
        XModifierKeymap *map = XGetModifierMapping(m_display);
        bool held = false;
        // Each row of the modifier map belongs to one mask bit. Control and Shift give a mask of 4
        // | 1 = 5, so rows 2 and 0 are searched, and the left and right keys of a modifier both
        // count.
        for (int index = 0; index < 8 && !held; ++index) {
            if (!(wanted & (1u << index)))
                continue;
            for (int i = 0; i < map->max_keypermod && !held; ++i)
                held = isDown(keys, map->modifiermap[index * map->max_keypermod + i]);
        }
        XFreeModifiermap(map);
        if (held)
            return true;
    }
    if (key) {
        for (const int keycode : keycodesOf(keysymOf(*key))) {
            if (isDown(keys, keycode))
                return true;
        }
    }
    return false;
}

void KeyEventsX11::readQueuedLater() const
{
    // A reply, and even a flush, reads what the server has sent so far; events among it sit in
    // Xlib's or XCB's queue, and the socket will not announce them again. A held key must not
    // wait there. Asking after reading takes XCB's queue into Xlib's without blocking.
    if (XEventsQueued(m_display, QueuedAfterReading) > 0)
        QMetaObject::invokeMethod(const_cast<KeyEventsX11 *>(this), &KeyEventsX11::readEvents, Qt::QueuedConnection);
}

void KeyEventsX11::readEvents()
{
    // A handler that spins an event loop must not see the next event before it returns.
    if (m_reading || !m_display)
        return;
    m_reading = true;
    // Emptied completely, because the notifier does not fire again for events that already left
    // the socket. Events that arrive while a handler spins a nested loop are picked up here once
    // it returns.
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        handle(event);
    }
    m_reading = false;
}

void KeyEventsX11::handle(XEvent &event)
{
    if (event.type == GenericEvent && event.xcookie.extension == m_xiOpcode) {
        // XInput 2 events carry their data separately; it has to be fetched before use and freed
        // afterwards.
        if (!XGetEventData(m_display, &event.xcookie))
            return;
        if (event.xcookie.evtype == XI_KeyPress) {
            const auto *key = static_cast<XIDeviceEvent *>(event.xcookie.data);
            // Runs before the data is freed, as `key` points into it. The effective modifiers
            // include locked and latched ones, not just keys physically down.
            handlePasteKey(key->deviceid, key->detail, unsigned(key->mods.effective), key->time,
                           key->flags & XIKeyRepeat);
        } else if (event.xcookie.evtype == XI_HierarchyChanged) {
            regrabAll(); // a keyboard came or went
        }
        XFreeEventData(m_display, &event.xcookie);
        return;
    }
    // Core key presses come from the shortcut grabs; paste grabs report through XInput 2 above.
    if (event.type == KeyPress) {
        handleHotKey(int(event.xkey.keycode), event.xkey.state, event.xkey.time);
        return;
    }
    if (event.type == MappingNotify) {
        // Xlib caches the keyboard mapping, so it must be refreshed before regrabAll() looks keys
        // up again.
        XRefreshKeyboardMapping(&event.xmapping);
        regrabAll();
        return;
    }
    if (m_xkbEventBase >= 0 && event.type == m_xkbEventBase) {
        // All XKB events share one event type; the subtype is in xkb_type.
        const auto *xkb = reinterpret_cast<XkbAnyEvent *>(&event);
        if (xkb->xkb_type == XkbMapNotify) {
            XkbRefreshKeyboardMapping(reinterpret_cast<XkbMapNotifyEvent *>(&event));
            regrabAll();
        } else if (xkb->xkb_type == XkbNewKeyboardNotify) {
            regrabAll();
        }
    }
}

void KeyEventsX11::handlePasteKey(int device, int keycode, unsigned modifiers, unsigned long time,
                                  bool repeat)
{
    // Comes first because the grab has already frozen the keyboard: the early returns below also
    // need a recorded hold for LetGo to release.
    hold(device, time);
    // Whatever happens below, the key goes on when this returns.
    struct LetGo
    {
        KeyEventsX11 *self;
        ~LetGo() { self->release(); }
    } letGo{this};

    if (repeat || !m_handler)
        return;
    PasteGesture gesture = PasteGesture::ControlV;
    // Insert is recognised by its keycode before Shift is looked at, since Shift+Insert would
    // otherwise pass for Control+Shift+V.
    if (std::find(m_insertKeycodes.begin(), m_insertKeycodes.end(), keycode) != m_insertKeycodes.end())
        gesture = PasteGesture::ShiftInsert;
    else if (modifiers & ShiftMask)
        gesture = PasteGesture::ControlShiftV;
    // A press queued before the gestures changed can still arrive; it goes on without a call.
    if (!m_gestures.testFlag(gesture))
        return;
    const PasteHandler handler = m_handler; // the handler may replace itself
    handler(gesture);
}

void KeyEventsX11::handleHotKey(int keycode, unsigned modifiers, unsigned long time)
{
    // Caps Lock and Num Lock are ignored on both sides. With Num Lock on Mod2, Control arrives as
    // 4 | 16 = 20 and is compared as 4.
    const unsigned pressed = modifiers & ~(LockMask | m_numLockMask);
    // Callbacks are copied first and called after the loop, since one of them may register or drop
    // a shortcut and so change m_hotKeys.
    std::vector<std::function<void()>> calls;
    for (const auto &[id, hotKey] : m_hotKeys) {
        for (const auto &[grabbedKey, grabbedMask] : hotKey.grabs) {
            if (grabbedKey == keycode && (grabbedMask & ~(LockMask | m_numLockMask)) == pressed) {
                calls.push_back(hotKey.onPress);
                break;
            }
        }
    }
    // Set before the calls, so a callback that raises a window can already use the time of this
    // press.
    if (!calls.empty())
        m_lastShortcutTime = time;
    for (const auto &call : calls) {
        if (call)
            call();
    }
}

// Rebuilds everything derived from the layout: modifier masks, keycodes and master keyboards. It
// takes no grabs itself; regrabAll() applies the result.
void KeyEventsX11::readKeyboard()
{
    m_altMask = 0;
    m_superMask = 0;
    m_numLockMask = 0;
    XModifierKeymap *map = XGetModifierMapping(m_display);
    // The row number is the mask bit: Alt_L found in row 3 gives 1 << 3 = 8, which is Mod1Mask.
    // Several rows may add to one mask.
    for (int index = 0; index < 8; ++index) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode keycode = map->modifiermap[index * map->max_keypermod + i];
            if (!keycode)
                continue;
            const KeySym keysym = XkbKeycodeToKeysym(m_display, keycode, 0, 0);
            if (keysym == XK_Alt_L || keysym == XK_Alt_R)
                m_altMask |= 1u << index;
            else if (keysym == XK_Super_L || keysym == XK_Super_R)
                m_superMask |= 1u << index;
            else if (keysym == XK_Num_Lock)
                m_numLockMask |= 1u << index;
        }
    }
    XFreeModifiermap(map);
    // Usual positions, for a map that names no Alt or Super key. Num Lock gets no such default: a
    // zero mask means lockVariants() leaves it out.
    if (!m_altMask)
        m_altMask = Mod1Mask;
    if (!m_superMask)
        m_superMask = Mod4Mask;
    m_vKeycodes = keycodesOf(XK_v);
    m_pasteKeyProblem.clear();
    // A layout without a V is served by the key named AB04. Only if that is missing too is the
    // problem reported, and m_postedVKeycode then stays 0, which makes posting a V paste fail.
    if (m_vKeycodes.empty()) {
        if (const int usV = keycodeNamed("AB04"))
            m_vKeycodes = {usV};
        else
            m_pasteKeyProblem = QStringLiteral("No key of this keyboard layout types V.");
    }
    // A posted paste presses the key that types "v" unshifted in the first group, the one apps
    // read first; on a layout that moved it, that key.
    m_postedVKeycode = m_vKeycodes.empty() ? 0 : m_vKeycodes.front();
    for (const int keycode : m_vKeycodes) {
        if (XkbKeycodeToKeysym(m_display, KeyCode(keycode), 0, 0) == XK_v) {
            m_postedVKeycode = keycode;
            break;
        }
    }
    m_insertKeycodes = keycodesOf(XK_Insert);
    findDevices();
}

void KeyEventsX11::regrabAll()
{
    // First, because the grabs below are computed from the masks, keycodes and devices it reads.
    readKeyboard();
    applyPasteGrabs();
    for (auto &[id, hotKey] : m_hotKeys) {
        // Unchanged shortcuts keep their grabs. One whose grab fails stays registered with an
        // empty list, so the next keyboard change tries it again.
        if (hotKeyGrabs(hotKey.shortcut) != hotKey.grabs) {
            ungrabHotKey(hotKey);
            grabHotKey(hotKey);
        }
    }
    XFlush(m_display);
}

// The full set of grabs the current gestures call for, without touching the server. With one V
// key, Num Lock mapped and two master keyboards, Control+V alone needs 4 lock variants × 2 devices
// = 8 grabs.
std::vector<KeyEventsX11::PasteGrab> KeyEventsX11::wantedPasteGrabs() const
{
    std::vector<Grab> keys;
    const auto add = [&](const std::vector<int> &keycodes, unsigned modifiers) {
        for (const int keycode : keycodes) {
            for (const unsigned variant : lockVariants(modifiers))
                keys.emplace_back(keycode, variant);
        }
    };
    if (m_gestures.testFlag(PasteGesture::ControlV))
        add(m_vKeycodes, ControlMask);
    if (m_gestures.testFlag(PasteGesture::ControlShiftV))
        add(m_vKeycodes, ControlMask | ShiftMask);
    if (m_gestures.testFlag(PasteGesture::ShiftInsert))
        add(m_insertKeycodes, ShiftMask);
    // Each master keyboard is grabbed by its id: the server does not replay a key held by a grab
    // made for all master devices at once.
    std::vector<PasteGrab> wanted;
    for (const int device : m_masterKeyboards) {
        for (const auto &[keycode, modifiers] : keys)
            wanted.push_back({device, keycode, modifiers});
    }
    return wanted;
}

void KeyEventsX11::applyPasteGrabs()
{
    const std::vector<PasteGrab> wanted = wantedPasteGrabs();
    const auto has = [](const std::vector<PasteGrab> &grabs, const PasteGrab &grab) {
        return std::find(grabs.begin(), grabs.end(), grab) != grabs.end();
    };
    // New grabs are taken before stale ones are given back, and grabs that stay are left alone,
    // so a paste never slips through while the hold changes.
    std::vector<PasteGrab> held;
    for (const PasteGrab &grab : wanted) {
        // A grab refused by the server is left out of `held`, so the next call asks for it again.
        if (has(m_pasteGrabs, grab) || grabPasteKey(grab))
            held.push_back(grab);
    }
    for (const PasteGrab &grab : m_pasteGrabs) {
        if (!has(wanted, grab))
            ungrabPasteKey(grab);
    }
    m_pasteGrabs = std::move(held);
}

// The synchronous mode freezes the keyboard at the press until XIAllowEvents, which is what holds
// the paste back; the asynchronous mode leaves the pointer moving. The call returns how many
// modifier combinations failed, so 0 is success.
bool KeyEventsX11::grabPasteKey(const PasteGrab &grab)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XIEventMask mask{grab.device, int(sizeof(bits)), bits};
    XIGrabModifiers grabModifiers{int(grab.modifiers), 0};
    // A combination another client grabbed first stays with it.
    return XIGrabKeycode(m_display, grab.device, grab.keycode, m_root, XIGrabModeSync, XIGrabModeAsync, False, &mask,
                         1, &grabModifiers)
        == 0;
}

void KeyEventsX11::ungrabPasteKey(const PasteGrab &grab)
{
    XIGrabModifiers grabModifiers{int(grab.modifiers), 0};
    XIUngrabKeycode(m_display, grab.device, grab.keycode, m_root, 1, &grabModifiers);
}

void KeyEventsX11::ungrabPastes()
{
    for (const PasteGrab &grab : m_pasteGrabs)
        ungrabPasteKey(grab);
    m_pasteGrabs.clear();
}

// The same layout gives the same list in the same order, which lets regrabAll() compare it with
// the stored grabs. A letter found on two keys is grabbed on both.
std::vector<KeyEventsX11::Grab> KeyEventsX11::hotKeyGrabs(const Shortcut &shortcut) const
{
    std::vector<Grab> grabs;
    const unsigned modifiers = maskOf(shortcut.modifiers);
    for (const int keycode : keycodesOf(keysymOf(shortcut.key))) {
        for (const unsigned variant : lockVariants(modifiers))
            grabs.emplace_back(keycode, variant);
    }
    return grabs;
}

bool KeyEventsX11::grabHotKey(HotKey &hotKey)
{
    const std::vector<Grab> grabs = hotKeyGrabs(hotKey.shortcut);
    if (grabs.empty())
        return false;
    // XGrabKey has no reply; a refusal comes back later as an X error, so success is known only
    // after the sync.
    X11ErrorTrap trap(m_display);
    for (const auto &[keycode, modifiers] : grabs) {
        XGrabKey(m_display, keycode, modifiers, m_root, False, GrabModeAsync, GrabModeAsync);
        // Recorded before the outcome is known, so that a failure can give back every combination
        // that was asked for.
        hotKey.grabs.emplace_back(keycode, modifiers);
    }
    if (trap.sync() != 0) {
        // BadAccess: another program has the shortcut. Half a shortcut is no use; give it all back.
        ungrabHotKey(hotKey);
        trap.sync();
        return false;
    }
    return true;
}

// Uses the stored grabs rather than computing them anew, since the layout may have changed since
// they were taken. The requests are only buffered here; the caller sends them.
void KeyEventsX11::ungrabHotKey(HotKey &hotKey)
{
    for (const auto &[keycode, modifiers] : hotKey.grabs)
        XUngrabKey(m_display, keycode, modifiers, m_root);
    hotKey.grabs.clear();
}

void KeyEventsX11::unregister(quint64 id)
{
    const auto it = m_hotKeys.find(id);
    if (it == m_hotKeys.end())
        return;
    ungrabHotKey(it->second);
    m_hotKeys.erase(it);
    XFlush(m_display);
    readQueuedLater();
}

void KeyEventsX11::findDevices()
{
    m_masterKeyboards.clear();
    int count = 0;
    XIDeviceInfo *devices = XIQueryDevice(m_display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        // Only master keyboards are kept; physical keyboards attached to a master deliver their
        // keys through it.
        if (devices[i].use == XIMasterKeyboard)
            m_masterKeyboards.insert(devices[i].deviceid);
    }
    XIFreeDeviceInfo(devices);
}

// Finds each key that gives the symbol in either case, at any shift level or group, in ascending
// keycode order. It asks the server each time, so callers must expect a round trip.
std::vector<int> KeyEventsX11::keycodesOf(unsigned long keysym) const
{
    std::vector<int> keycodes;
    if (keysym == NoSymbol)
        return keycodes;
    KeySym lower = 0;
    KeySym upper = 0;
    XConvertCase(keysym, &lower, &upper);
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(m_display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym *map = XGetKeyboardMapping(m_display, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &perKeycode);
    if (!map)
        return keycodes;
    for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
        // The map is one flat array with perKeycode entries per key. With a lowest keycode of 8
        // and 7 entries each, keycode 55 starts at (55 - 8) * 7 = 329.
        const KeySym *syms = map + (keycode - minKeycode) * perKeycode;
        if (std::any_of(syms, syms + perKeycode, [&](KeySym s) { return s != NoSymbol && (s == lower || s == upper); }))
            keycodes.push_back(keycode);
    }
    XFree(map);
    return keycodes;
}

int KeyEventsX11::keycodeNamed(const char *name) const
{
    if (m_xkbEventBase < 0)
        return 0; // key names come with XKB
    XkbDescPtr keyboard = XkbGetMap(m_display, 0, XkbUseCoreKbd);
    if (!keyboard)
        return 0;
    int found = 0;
    if (XkbGetNames(m_display, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
        for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code && !found; ++keycode) {
            // Key names fill a fixed field and need not end in a zero byte, hence the bounded
            // comparison.
            if (std::strncmp(keyboard->names->keys[keycode].name, name, XkbKeyNameLength) == 0)
                found = keycode;
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

// Shift and Control have fixed bits, while Alt and Super use the masks readKeyboard() found, so it
// must have run first. Other Qt modifiers are dropped.
unsigned KeyEventsX11::maskOf(Qt::KeyboardModifiers modifiers) const
{
    unsigned mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::AltModifier)
        mask |= m_altMask;
    if (modifiers & Qt::MetaModifier)
        mask |= m_superMask;
    return mask;
}

// A grab matches only the exact modifier state, so a lock that is on would defeat it. Control with
// Num Lock on Mod2 therefore gives 4, 6, 20 and 22; without a Num Lock key just 4 and 6.
std::vector<unsigned> KeyEventsX11::lockVariants(unsigned modifiers) const
{
    std::vector<unsigned> variants{modifiers, modifiers | LockMask};
    if (m_numLockMask) {
        variants.push_back(modifiers | m_numLockMask);
        variants.push_back(modifiers | LockMask | m_numLockMask);
    }
    return variants;
}

void KeyEventsX11::hold(int device, unsigned long time)
{
    {
        const std::lock_guard lock(m_holdMutex);
        // The new serial tells this press from the one before, so a watchdog still waking up for
        // the old hold does not release this one.
        m_held = Held{device, time, ++m_holdSerial, Clock::now() + millis(holdLimit)};
        // The thread starts with the first held paste and then serves all later ones.
        if (!m_watchdog.joinable())
            m_watchdog = std::thread([this] { watch(); });
    }
    m_holdChanged.notify_all();
}

// May be called more than once for a press: after the first call, or after the watchdog was
// quicker, nothing is held and it returns.
void KeyEventsX11::release()
{
    const std::lock_guard lock(m_holdMutex);
    if (!m_held)
        return;
    // Replaying thaws the keyboard and has the server process the press again past our grab, so
    // the focused window gets it.
    XIAllowEvents(m_display, m_held->device, XIReplayDevice, m_held->time);
    XFlush(m_display);
    m_held.reset();
    m_holdChanged.notify_all();
}

// Runs on the watchdog thread and waits for one hold after another. With a limit of 1000 ms, a
// handler done after 20 ms wakes it with nothing left to do; one still running at 1000 ms has its
// key replayed here, unless it was claimed.
void KeyEventsX11::watch()
{
    std::unique_lock lock(m_holdMutex);
    while (!m_stopping) {
        m_holdChanged.wait(lock, [this] { return m_stopping || m_held; });
        if (m_stopping)
            break;
        // Copied because waiting gives up the mutex, and m_held may be emptied or replaced
        // meanwhile.
        const auto until = m_held->until;
        const quint64 serial = m_held->serial;
        m_holdChanged.wait_until(lock, until, [&] { return m_stopping || !m_held || m_held->serial != serial; });
        if (m_held && m_held->serial == serial && m_held->kept) {
            // The handler is writing what this paste will read: the key goes on when it is done.
            m_holdChanged.wait(lock, [&] { return m_stopping || !m_held || m_held->serial != serial; });
        } else if (m_held && m_held->serial == serial && Clock::now() >= until) {
            // The handler is still running: the key goes on without it.
            XIAllowEvents(m_display, m_held->device, XIReplayDevice, m_held->time);
            XFlush(m_display);
            // From here keepPasteHeld() returns false, and the handler's own release does nothing.
            m_held.reset();
        }
    }
}
