#include "X11Connection.h"

#include <X11/Xlib.h>

Display *X11Connection::open(const QByteArray &name)
{
    // Tried again at once, never after a pause: this runs on the GUI thread, and a caller that
    // opens its connection when needed tries again the next time.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (Display *display = XOpenDisplay(name.constData()))
            return display;
    }
    return nullptr;
}
