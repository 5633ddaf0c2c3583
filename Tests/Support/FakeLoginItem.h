#pragma once

#include "LoginItem.h"

// A login item that a test can make refuse changes.
class FakeLoginItem final : public LoginItem
{
public:
    bool enabled = false;
    bool refuse = false;
    int calls = 0;

    bool isEnabled() const override { return enabled; }
    std::optional<QString> setEnabled(bool on) override
    {
        ++calls;
        if (refuse)
            return QStringLiteral("refused");
        enabled = on;
        return std::nullopt;
    }
};
