/*
 * Decides which copy of a program runs by requesting a bus name on a worker thread. The outcome
 * comes back through claimed(), and a copy that was refused also calls Reopen on the owner and
 * emits handedOver() when that call finishes. exec() ties these signals to starting or quitting.
 * The shared flag m_owned carries ownership from the worker to the destructor, which releases the
 * name.
 */
#include "SingleInstance.h"

#include "BusDaemonCall.h"
#include "Worker.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {
const QString objectPath = QStringLiteral("/org/quillo/Application");
const QString interfaceName = QStringLiteral("org.quillo.Application");

// RequestName's flag and answers.
constexpr uint doNotQueue = 4;
constexpr uint primaryOwner = 1;
constexpr uint alreadyOwner = 4;
}

SingleInstance::SingleInstance(QString serviceName, QObject *parent)
    : QObject(parent), m_serviceName(std::move(serviceName)), m_worker(std::make_unique<Worker>(QStringLiteral("SingleInstance"), 1))
{
}

SingleInstance::~SingleInstance()
{
    // A claim under way ends first; then the name, if it became ours, goes back without waiting
    // for the bus to confirm it.
    m_worker.reset();
    if (m_owned->load()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath);
        bus.asyncCall(busDaemonCall(QStringLiteral("ReleaseName"), {m_serviceName}));
    }
}

void SingleInstance::claim()
{
    // The object is there before the name, so a later launch never finds the name without it.
    m_worker->run(
        this,
        [name = m_serviceName, owned = m_owned, self = this] {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected())
                return Outcome::NoSessionBus;
            // Only slots marked Q_SCRIPTABLE are exported, which here means Reopen.
            bus.registerObject(objectPath, self, QDBusConnection::ExportScriptableSlots);
            // This call blocks until the bus answers, which is why it runs on the worker. Without
            // the flag, the bus would queue this copy and hand it the name once the owner quits.
            const QDBusMessage reply = bus.call(busDaemonCall(QStringLiteral("RequestName"), {name, doNotQueue}));
            const QList<QVariant> answer = reply.arguments();
            // Asking again for a name this connection holds also counts as success, so a repeated
            // claim() still reports Primary.
            if (reply.type() == QDBusMessage::ReplyMessage && !answer.isEmpty()
                && (answer.constFirst().toUInt() == primaryOwner || answer.constFirst().toUInt() == alreadyOwner)) {
                owned->store(true);
                return Outcome::Primary;
            }
            bus.unregisterObject(objectPath);
            return Outcome::AskedRunningCopy;
        },
        [this](Outcome outcome) {
            if (outcome == Outcome::AskedRunningCopy)
                askRunningCopy();
            Q_EMIT claimed(outcome);
        });
}

void SingleInstance::askRunningCopy()
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_serviceName, objectPath, interfaceName, QStringLiteral("Reopen"));
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000), this);
    // An error or a timeout finishes the watcher too, so a silent owner cannot keep this copy
    // waiting.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *self) {
        self->deleteLater();
        Q_EMIT handedOver();
    });
}

int SingleInstance::exec(const std::function<void()> &start)
{
    // Both connections are made before claim(), so neither signal can be missed.
    connect(this, &SingleInstance::handedOver, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    connect(this, &SingleInstance::claimed, this, [start](Outcome outcome) {
        if (outcome != Outcome::AskedRunningCopy)
            start();
    });
    claim();
    return QCoreApplication::exec();
}

void SingleInstance::Reopen()
{
    Q_EMIT reopenRequested();
}
