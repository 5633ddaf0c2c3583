#pragma once

#include "MediaKeys.h"

#include <vector>

// Media keys that are only written down.
class FakeMediaKeys final : public MediaKeys
{
public:
    QString reason;
    std::vector<MediaKey> pressed;

    void press(MediaKey key) override { pressed.push_back(key); }
    QString unavailableReason() const override { return reason; }
};
