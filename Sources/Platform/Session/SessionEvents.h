#pragma once

#include <QObject>
#include <QString>

// The desktop session around the tools: the screen locking and unlocking, the machine going to
// sleep and waking. The signals arrive on the thread that made the object.
class SessionEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The screen is locked (or its screen saver is up).
    virtual bool isLocked() const = 0;
    // Why sleep and locking cannot be followed here; empty when they can.
    virtual QString unavailableReason() const { return {}; }

Q_SIGNALS:
    // The machine is about to sleep. It waits until every handler has returned (for a few seconds
    // at most), so what a handler puts back is back before the sleep.
    void willSleep();
    void didWake();
    // isLocked() changed.
    void lockedChanged();
};
