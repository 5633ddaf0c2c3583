#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace FileManager {

bool showItems(const QStringList &paths, std::function<void()> refused)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (!bus.isConnected() || paths.isEmpty())
        return false;
    // Two quick questions to the bus itself, never to the file manager.
    QDBusConnectionInterface *names = bus.interface();
    const bool reachable = names->isServiceRegistered(service).value()
        || names->activatableServiceNames().value().contains(service);
    if (!reachable)
        return false;
    QStringList uris;
    for (const QString &path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [refused = std::move(refused)](QDBusPendingCallWatcher *self) {
                         if (self->isError() && refused)
                             refused();
                         self->deleteLater();
                     });
    return true;
}

}
