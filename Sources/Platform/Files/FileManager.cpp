#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace FileManager {

bool showItems(const QStringList &paths, std::function<void()> refused, std::function<void()> shown)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (!bus.isConnected() || paths.isEmpty())
        return false;
    // Asked straight away: where no file manager runs or can be started, the bus itself answers
    // with an error, so nothing here has to ask it first and wait.
    QStringList uris;
    for (const QString &path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [refused = std::move(refused), shown = std::move(shown)](QDBusPendingCallWatcher *self) {
                         if (const auto &then = self->isError() ? refused : shown)
                             then();
                         self->deleteLater();
                     });
    return true;
}

}
