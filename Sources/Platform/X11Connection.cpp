/*
 * Makes up to five attempts to open the display, sleeping 20 ms after each failure, then gives
 * null.
 */
#include "X11Connection.h"

#include <QThread>

#include <X11/Xlib.h>

Display *X11Connection::open(const QByteArray &name)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (Display *display = XOpenDisplay(name.constData()))
            return display;
        QThread::msleep(20);
    }
    return nullptr;
}
