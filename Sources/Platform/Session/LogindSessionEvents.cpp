#include "LogindSessionEvents.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

}

LogindSessionEvents::LogindSessionEvents(QDBusConnection system, QDBusConnection session, QObject *parent)
    : SessionEvents(parent), m_system(std::move(system)), m_session(std::move(session))
{
    if (!m_system.isConnected() && !m_session.isConnected()) {
        m_reason = QStringLiteral("Sleep and screen locking can't be followed: there is no D-Bus connection.");
        return;
    }
    if (m_system.isConnected()) {
        m_system.connect(login1, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                         SLOT(prepareForSleep(bool)));
        inhibit();
        findSession();
    }
    // Any path: GNOME's and KDE's screen savers publish the interface at different places.
    if (m_session.isConnected())
        m_session.connect(QString(), QString(), screenSaverInterface, QStringLiteral("ActiveChanged"), this,
                          SLOT(screenSaverActiveChanged(bool)));
}

void LogindSessionEvents::inhibit()
{
    QDBusMessage call = QDBusMessage::createMethodCall(login1, managerPath, managerInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QCoreApplication::applicationName()
         << QStringLiteral("Gives back what it changed before the computer sleeps.") << QStringLiteral("delay");
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *self) {
        self->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *self;
        if (reply.isValid())
            m_inhibitor = reply.value();
    });
}

void LogindSessionEvents::prepareForSleep(bool start)
{
    if (start) {
        Q_EMIT willSleep();
        m_inhibitor = QDBusUnixFileDescriptor(); // closing our copy lets the sleep go on
    } else {
        inhibit();
        Q_EMIT didWake();
    }
}

void LogindSessionEvents::findSession()
{
    QDBusMessage call = QDBusMessage::createMethodCall(login1, managerPath, managerInterface, QStringLiteral("GetSessionByPID"));
    call << quint32(QCoreApplication::applicationPid());
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *self) {
        self->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *self;
        if (!reply.isValid())
            return; // not inside a login session (a test run, a container): the screen saver still counts
        m_sessionPath = reply.value().path();
        m_system.connect(login1, m_sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                         SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
        readLockedHint();
    });
}

void LogindSessionEvents::readLockedHint()
{
    QDBusMessage call = QDBusMessage::createMethodCall(login1, m_sessionPath, propertiesInterface, QStringLiteral("Get"));
    call << sessionInterface << QStringLiteral("LockedHint");
    auto *watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *self) {
        self->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *self;
        if (reply.isValid())
            setLocked(reply.value().variant().toBool(), m_screenSaverActive);
    });
}

void LogindSessionEvents::sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                   const QStringList &invalidated)
{
    if (interface != sessionInterface)
        return;
    if (changed.contains(QStringLiteral("LockedHint")))
        setLocked(changed.value(QStringLiteral("LockedHint")).toBool(), m_screenSaverActive);
    else if (invalidated.contains(QStringLiteral("LockedHint")))
        readLockedHint();
}

void LogindSessionEvents::screenSaverActiveChanged(bool active)
{
    setLocked(m_lockedHint, active);
}

void LogindSessionEvents::setLocked(bool lockedHint, bool screenSaverActive)
{
    const bool was = isLocked();
    m_lockedHint = lockedHint;
    m_screenSaverActive = screenSaverActive;
    if (isLocked() != was)
        Q_EMIT lockedChanged();
}
