#pragma once

#include "DisplaySleep.h"

// A display that counts the times it was put to sleep.
class FakeDisplaySleep final : public DisplaySleep
{
public:
    QString reason;
    bool works = true;
    int sleeps = 0;

    bool sleepNow() override
    {
        ++sleeps;
        return works;
    }
    QString unavailableReason() const override { return reason; }
};
