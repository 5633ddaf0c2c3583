#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {
const QString objectPath = QStringLiteral("/org/quillo/Application");
const QString interfaceName = QStringLiteral("org.quillo.Application");
}

SingleInstance::SingleInstance(QString serviceName, QObject *parent)
    : QObject(parent), m_serviceName(std::move(serviceName))
{
}

SingleInstance::~SingleInstance()
{
    if (m_registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath);
        bus.unregisterService(m_serviceName);
    }
}

SingleInstance::Outcome SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Outcome::NoSessionBus;

    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const auto reply = bus.interface()->registerService(m_serviceName, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Outcome::Primary;
    }
    bus.unregisterObject(objectPath);

    QDBusMessage call = QDBusMessage::createMethodCall(m_serviceName, objectPath, interfaceName, QStringLiteral("Reopen"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *self) {
        self->deleteLater();
        Q_EMIT handedOver();
    });
    return Outcome::AskedRunningCopy;
}

void SingleInstance::Reopen()
{
    Q_EMIT reopenRequested();
}
