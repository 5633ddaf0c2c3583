#include "DisplaySleep.h"

#include "X11Connection.h"
#include "X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

DpmsDisplaySleep::DpmsDisplaySleep(QByteArray display) : m_displayName(std::move(display)) {}

DpmsDisplaySleep::~DpmsDisplaySleep()
{
    if (m_display)
        XCloseDisplay(m_display);
}

QString DpmsDisplaySleep::unavailableReason() const
{
    if (m_displayName.isEmpty())
        return QStringLiteral("Putting the display to sleep needs an X11 session.");
    return {};
}

bool DpmsDisplaySleep::sleepNow()
{
    if (m_displayName.isEmpty())
        return false;
    // A connection of its own, so the request never touches the GUI's.
    if (!m_display)
        m_display = X11Connection::open(m_displayName);
    if (!m_display)
        return false;
    X11ErrorTrap trap(m_display);
    int event = 0, error = 0;
    CARD16 level = 0;
    BOOL enabled = False;
    // Forcing a level while DPMS is switched off is refused by the server; the user's choice to
    // keep it off is not changed here.
    if (!DPMSQueryExtension(m_display, &event, &error) || !DPMSCapable(m_display)
        || !DPMSInfo(m_display, &level, &enabled) || !enabled)
        return false;
    DPMSForceLevel(m_display, DPMSModeOff);
    return trap.sync() == 0;
}
