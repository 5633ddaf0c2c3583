#pragma once

#include "SessionEvents.h"

// Where neither the login manager nor a screen saver can be reached: never locked, never asleep.
class SessionEventsUnavailable final : public SessionEvents
{
public:
    explicit SessionEventsUnavailable(QString reason, QObject *parent = nullptr)
        : SessionEvents(parent), m_reason(std::move(reason)) {}
    bool isLocked() const override { return false; }
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};
