#pragma once

typedef struct _XDisplay Display;

// Catches the X errors of one connection while it lives, so a request that fails (a window that
// went away, a key another program holds) is noticed instead of ending the process. Errors of
// other connections go on to the handler that was installed before.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display *display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

    // Waits until the server has answered every request sent so far; the error code of the first
    // one that failed since the trap was set, 0 when none did.
    unsigned char sync();

private:
    Display *m_display;
};
