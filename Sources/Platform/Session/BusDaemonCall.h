#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariantList>

// A question to the session bus itself (who owns a name, which names exist, take or give back a
// name), with its arguments in order.
inline QDBusMessage busDaemonCall(const QString &method, const QVariantList &arguments = {})
{
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    QDBusMessage call = QDBusMessage::createMethodCall(bus, QStringLiteral("/org/freedesktop/DBus"), bus, method);
    call.setArguments(arguments);
    return call;
}
