#pragma once

#include <QByteArray>

typedef struct _XDisplay Display;

namespace X11Connection {
// A connection of our own to the named display. The server may refuse a connection made right
// after another one closed, so a refused attempt is tried again a few times, without waiting.
Display *open(const QByteArray &name);
}
