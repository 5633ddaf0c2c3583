#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

typedef struct _XDisplay Display;

// Puts the displays to sleep at once; they wake on the next key or move of the mouse.
class DisplaySleep
{
public:
    virtual ~DisplaySleep() = default;
    // False when the displays could not be put to sleep.
    virtual bool sleepNow() = 0;
    // Why the displays cannot be put to sleep here; empty when they can.
    virtual QString unavailableReason() const { return {}; }
};

class DisplaySleepUnavailable final : public DisplaySleep
{
public:
    explicit DisplaySleepUnavailable(QString reason) : m_reason(std::move(reason)) {}
    bool sleepNow() override { return false; }
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};

// DPMS "force off" on the X server (the X server's own display power control, libXext). The
// server's errors are trapped: a server without DPMS, or with it switched off, reports false.
class DpmsDisplaySleep final : public DisplaySleep
{
public:
    explicit DpmsDisplaySleep(QByteArray display = qgetenv("DISPLAY"));
    ~DpmsDisplaySleep() override;
    DpmsDisplaySleep(const DpmsDisplaySleep &) = delete;
    DpmsDisplaySleep &operator=(const DpmsDisplaySleep &) = delete;

    bool sleepNow() override;
    QString unavailableReason() const override;

private:
    QByteArray m_displayName;
    Display *m_display = nullptr; // our own connection, opened on first use and kept
};
