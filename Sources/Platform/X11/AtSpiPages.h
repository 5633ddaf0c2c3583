#pragma once

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QHash>
#include <QUrl>

#include <optional>

class QDBusMessage;

// The address of the web page a browser shows, as the browser publishes it to assistive
// technologies on the AT-SPI bus: in the browser's active window, the web document that is
// showing, and its "DocURL" (or "URI") attribute. Browsers publish their pages only while the
// desktop's accessibility support is on; we never turn it on, and with it off there is no address.
// Every request waits at most 50 ms, and none is made after the caller's deadline.
class AtSpiPages
{
public:
    AtSpiPages();
    ~AtSpiPages();

    std::optional<QUrl> focusedPageUrl(qint32 pid, const QDeadlineTimer &deadline);

    static constexpr int requestTimeoutMs = 50;

private:
    bool connect(const QDeadlineTimer &deadline);
    std::optional<QString> busNameOf(qint32 pid, const QDeadlineTimer &deadline);
    std::optional<QDBusMessage> call(const QString &service, const QString &path, const QString &interface,
                                     const QString &method, const QVariantList &arguments,
                                     const QDeadlineTimer &deadline);

    std::optional<QDBusConnection> m_bus;
    QHash<qint32, QString> m_busNames; // process id -> its name on the AT-SPI bus
};
