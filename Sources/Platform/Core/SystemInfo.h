#pragma once

#include <QString>
#include <QSysInfo>

#include <tuple>

// An operating-system version as three numbers; tools declare the oldest one they run on.
struct OperatingSystemVersion
{
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    friend bool operator==(const OperatingSystemVersion &, const OperatingSystemVersion &) = default;
    friend auto operator<=>(const OperatingSystemVersion &a, const OperatingSystemVersion &b)
    {
        return std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
    }

    // "1.0", "2.4.1": major and minor always, the patch only when it is 1 or more.
    QString text() const
    {
        QString out = QString::number(major) + QLatin1Char('.') + QString::number(minor);
        if (patch >= 1)
            out += QLatin1Char('.') + QString::number(patch);
        return out;
    }
};

// What the system can run. Each tool declares the oldest system version it needs; every Linux
// desktop this suite runs on has all the features a tool may ask for, so the real backend meets
// any minimum, and tests drive a fake version to check the "not supported" paths.
class SystemInfo
{
public:
    virtual ~SystemInfo() = default;
    virtual bool isAtLeast(const OperatingSystemVersion &minimum) const = 0;
    // The running system as the user knows it ("Debian GNU/Linux 12 (bookworm)").
    virtual QString versionText() const = 0;
};

class LinuxSystemInfo final : public SystemInfo
{
public:
    bool isAtLeast(const OperatingSystemVersion &) const override { return true; }
    QString versionText() const override { return QSysInfo::prettyProductName(); }
};
