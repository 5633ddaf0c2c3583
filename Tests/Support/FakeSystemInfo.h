#pragma once

#include "SystemInfo.h"

// A system of a chosen version; by default new enough for every tool.
class FakeSystemInfo final : public SystemInfo
{
public:
    OperatingSystemVersion version{99, 0, 0};
    bool isAtLeast(const OperatingSystemVersion &minimum) const override { return version >= minimum; }
    QString versionText() const override { return QStringLiteral("Linux ") + version.text(); }
};
