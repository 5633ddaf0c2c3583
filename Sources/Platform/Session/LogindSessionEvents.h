#pragma once

#include "SessionEvents.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

// Sleep and wake from logind's PrepareForSleep, held back by a delay inhibitor taken while awake;
// locking from the session's LockedHint and from the screen saver's ActiveChanged. Every D-Bus
// call is made without waiting for its answer.
class LogindSessionEvents final : public SessionEvents
{
    Q_OBJECT

public:
    LogindSessionEvents(QDBusConnection system, QDBusConnection session, QObject *parent = nullptr);

    bool isLocked() const override { return m_lockedHint || m_screenSaverActive; }
    QString unavailableReason() const override { return m_reason; }

private Q_SLOTS:
    void prepareForSleep(bool start);
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void inhibit();
    void findSession();
    void readLockedHint();
    void setLocked(bool lockedHint, bool screenSaverActive);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_reason;
    QString m_sessionPath;
    QDBusUnixFileDescriptor m_inhibitor; // held while awake; closed to let the sleep go on
    bool m_lockedHint = false;
    bool m_screenSaverActive = false;
};
