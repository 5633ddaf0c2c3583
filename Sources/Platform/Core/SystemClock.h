/*
 * Reads the system's current local date and time on each call.
 */
#pragma once

#include "Clock.h"

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
