/*
 * Collects the first X error code of each trapped connection in one process-wide table. The first
 * trap installs the shared handler and the last one restores the earlier handler. Traps on the
 * same connection nest: they share one first error, which an inner trap neither clears nor hides.
 */
#include "X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <map>
#include <mutex>

namespace {

// The error handler is one per process, so the trapped connections share it.
struct Traps
{
    std::mutex mutex;
    std::map<Display *, unsigned char> firstError; // trapped connection -> first error code
    std::map<Display *, int> depth;
    XErrorHandler previous = nullptr;
};

Traps &traps()
{
    static Traps instance;
    return instance;
}

int onError(Display *display, XErrorEvent *event)
{
    Traps &t = traps();
    XErrorHandler previous = nullptr;
    {
        const std::lock_guard lock(t.mutex);
        const auto it = t.firstError.find(display);
        if (it != t.firstError.end()) {
            if (it->second == 0)
                it->second = event->error_code;
            return 0;
        }
        previous = t.previous;
    }
    // Called after the lock is released, so the earlier handler never runs while the table is
    // held.
    return previous ? previous(display, event) : 0;
}

}

X11ErrorTrap::X11ErrorTrap(Display *display) : m_display(display)
{
    Traps &t = traps();
    XSync(m_display, False); // errors of earlier requests are not ours to catch
    const std::lock_guard lock(t.mutex);
    if (t.depth.empty()) {
        XErrorHandler previous = XSetErrorHandler(onError);
        if (previous != onError)
            t.previous = previous;
    }
    if (t.depth[m_display]++ == 0)
        t.firstError[m_display] = 0;
}

X11ErrorTrap::~X11ErrorTrap()
{
    // The sync comes before the lock, because it can run onError on this thread, and onError takes
    // the same non-recursive mutex. It also delivers late errors while the connection is still
    // listed.
    XSync(m_display, False);
    Traps &t = traps();
    const std::lock_guard lock(t.mutex);
    if (--t.depth[m_display] == 0) {
        t.depth.erase(m_display);
        t.firstError.erase(m_display);
    }
    if (t.depth.empty()) {
        XSetErrorHandler(t.previous);
        t.previous = nullptr;
    }
}

unsigned char X11ErrorTrap::sync()
{
    XSync(m_display, False);
    Traps &t = traps();
    const std::lock_guard lock(t.mutex);
    return t.firstError[m_display];
}
