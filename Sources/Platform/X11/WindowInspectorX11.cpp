/*
 * Reads the active window and its title through blocking requests on an Xlib connection of its
 * own, and tells watchers when that window changes. Waiting for a reply can move events from the
 * socket into Xlib's queue, so the queue is drained both when the socket turns readable and from a
 * zero timer after a title was read. Watches hold an id into a shared map of callbacks, which lets
 * them end in the middle of a round of calls. Without a display the title and watch requests give
 * nothing, while page addresses take a separate path that needs no display here.
 */
#include "WindowInspectorX11.h"

#include "AtSpiPages.h"
#include "X11Connection.h"
#include "X11ErrorTrap.h"

#include <QByteArray>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

// A watch of the active window; ends itself when destroyed, unless the inspector went first.
class WindowInspectorX11::Watch final : public ActiveWindowWatch
{
public:
    Watch(WindowInspectorX11 *owner, quint64 id) : m_owner(owner), m_id(id) {}
    ~Watch() override
    {
        if (m_owner)
            m_owner->m_watchers.erase(m_id);
    }

private:
    // Turns null when the inspector is destroyed; a plain pointer would have the destructor erase
    // from a dead map.
    QPointer<WindowInspectorX11> m_owner;
    quint64 m_id;
};

WindowInspectorX11::WindowInspectorX11(QObject *parent) : QObject(parent), m_pages(std::make_unique<AtSpiPages>())
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) {
        m_reason = QStringLiteral("Needs an X11 session: this desktop gives no X11 display.");
        return;
    }
    m_display = X11Connection::open(name);
    if (!m_display) {
        m_reason = QStringLiteral("Can't open the X11 display %1.").arg(QString::fromLocal8Bit(name));
        return;
    }
    // False creates an atom that does not exist yet, so the comparison in readEvents also works
    // for a window manager that starts later.
    m_activeWindowAtom = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    m_nameAtom = XInternAtom(m_display, "_NET_WM_NAME", False);
    m_utf8Atom = XInternAtom(m_display, "UTF8_STRING", False);
    // Selecting input has no reply to wait for, so without the flush the request could sit in
    // Xlib's buffer and no change would be reported.
    XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
    XFlush(m_display);
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WindowInspectorX11::readEvents);
    QTimer::singleShot(0, this, &WindowInspectorX11::readEvents); // a flush reads what has come so far
}

WindowInspectorX11::~WindowInspectorX11()
{
    if (m_display)
        XCloseDisplay(m_display);
}

std::optional<QString> WindowInspectorX11::windowTitle(qint32 pid)
{
    if (!m_display)
        return std::nullopt;
    // A window can vanish between two requests; its errors end in "no title".
    X11ErrorTrap trap(m_display);
    const Window window = activeWindow();
    if (!window)
        return std::nullopt;

    if (pid > 0) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data)
                == Success
            && data) {
            // Xlib hands out format 32 items as unsigned long, whatever its size. A property of
            // another type gives data with count 0, hence the test before the read. For pid 4242,
            // an owner of 977 ends here, while a window that names no owner passes.
            const bool other = format == 32 && count == 1 && qint32(*reinterpret_cast<unsigned long *>(data)) != pid;
            XFree(data);
            if (other)
                return std::nullopt;
        }
    }
    std::optional<QString> title = textProperty(window, m_nameAtom);
    // An empty _NET_WM_NAME counts as found: WM_NAME is not tried, and the request ends with
    // nothing.
    if (!title)
        title = textProperty(window, XA_WM_NAME);
    const bool failed = trap.sync() != 0;
    // The replies may have brought events along, which the socket will not announce again.
    QTimer::singleShot(0, this, &WindowInspectorX11::readEvents);
    if (failed || !title || title->isEmpty())
        return std::nullopt;
    return title;
}

std::unique_ptr<ActiveWindowWatch> WindowInspectorX11::watchActiveWindow(std::function<void()> onChange)
{
    if (!m_display)
        return nullptr;
    // Ids are not reused, so ending an old watch cannot remove a newer one.
    const quint64 id = m_nextWatch++;
    m_watchers.emplace(id, std::move(onChange));
    return std::make_unique<Watch>(this, id);
}

void WindowInspectorX11::readEvents()
{
    bool activated = false;
    // XNextEvent blocks on an empty queue, so XPending guards it. Three changes waiting together
    // lead to one round of calls.
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == m_activeWindowAtom)
            activated = true;
    }
    if (!activated)
        return;
    // A watcher may end its own watch, or another, while being called.
    std::vector<quint64> ids;
    for (const auto &[id, call] : m_watchers)
        ids.push_back(id);
    for (const quint64 id : ids) {
        const auto it = m_watchers.find(id);
        if (it == m_watchers.end())
            continue;
        // A copy, because a callback that ends its own watch erases the map entry while it is
        // still running.
        const std::function<void()> call = it->second;
        if (call)
            call();
    }
}

std::optional<QUrl> WindowInspectorX11::pageUrl(qint32 pid, const QDeadlineTimer &deadline)
{
    if (pid <= 0)
        return std::nullopt;
    return m_pages->focusedPageUrl(pid, deadline);
}

unsigned long WindowInspectorX11::activeWindow() const
{
    const Window root = DefaultRootWindow(m_display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    Window window = None;
    if (XGetWindowProperty(m_display, root, m_activeWindowAtom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data)
            == Success
        && data) {
        if (format == 32 && count == 1)
            window = *reinterpret_cast<Window *>(data);
        XFree(data);
    }
    if (window != None)
        return window;

    // No window manager says which window is active: the top-level window holding the focus.
    int revert = 0;
    XGetInputFocus(m_display, &window, &revert);
    // PointerRoot is a mode in which focus follows the pointer, not a window that can be queried.
    if (window == None || window == PointerRoot)
        return None;
    // The focus may be on a nested child, so climb until the parent is the root: from 0x30 inside
    // 0x20 inside 0x10, the result is 0x10. The root itself has no parent and is returned as it
    // is.
    for (;;) {
        Window rootReturn = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(m_display, window, &rootReturn, &parent, &children, &childCount))
            return None;
        if (children)
            XFree(children);
        if (parent == rootReturn || parent == None)
            return window;
        window = parent;
    }
}

std::optional<QString> WindowInspectorX11::textProperty(unsigned long window, unsigned long property) const
{
    XTextProperty text{};
    if (!XGetTextProperty(m_display, window, &text, property) || !text.value)
        return std::nullopt;
    std::optional<QString> result;
    if (text.encoding == m_utf8Atom) {
        result = QString::fromUtf8(reinterpret_cast<const char *>(text.value), int(text.nitems));
    } else {
        char **list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted; the list is still
        // usable, so just negative results are refused.
        if (Xutf8TextPropertyToTextList(m_display, &text, &list, &count) >= Success && list) {
            if (count > 0)
                result = QString::fromUtf8(list[0]);
            XFreeStringList(list);
        }
    }
    XFree(text.value);
    return result;
}
