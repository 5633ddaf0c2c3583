#pragma once

#include <QDateTime>

// The current date and time. Everything that reads the time takes a Clock, so tests can pin it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};
