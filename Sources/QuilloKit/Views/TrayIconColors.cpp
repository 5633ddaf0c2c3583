#include "TrayIconColors.h"

#include "BusDaemonCall.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPainter>

#include <cstdlib>

#include <xcb/xcb.h>

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// The screen a display name ends in (":0.1" is screen 1); the first one by default.
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon);
    return dot > colon && colon >= 0 ? display.mid(dot + 1).toInt() : 0;
}

QImage filled(const QImage &mask, const QColor &color)
{
    QImage image = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

}

TrayIconColors::TrayIconColors(QObject *parent) : QObject(parent)
{
    if (xcb_connection_t *c = connection()) {
        m_selection = atom(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber()));
        m_colors = atom(c, "_NET_SYSTEM_TRAY_COLORS");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    m_foreground = read();
    askForStatusNotifierHost();
}

TrayIconColors::~TrayIconColors()
{
    if (m_selection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<QColor> TrayIconColors::foregroundOf(const QList<quint32> &values)
{
    if (values.size() < 3)
        return std::nullopt;
    const auto channel = [&](int i) { return int(std::min<quint32>(values.at(i), 65535) * 255 / 65535); };
    return QColor(channel(0), channel(1), channel(2));
}

std::optional<QColor> TrayIconColors::read()
{
    xcb_connection_t *c = connection();
    if (!c || !m_selection || m_statusNotifierHost) {
        m_owner = 0;
        return std::nullopt;
    }
    xcb_get_selection_owner_reply_t *ownerReply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr);
    const xcb_window_t owner = ownerReply ? ownerReply->owner : XCB_NONE;
    std::free(ownerReply);
    if (owner != XCB_NONE && owner != m_owner) {
        // Hear when the tray changes its colours or goes; added to what this connection already
        // hears from that window (Qt's own dock watches it too).
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, owner), nullptr);
        if (attributes) {
            const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, owner, XCB_CW_EVENT_MASK, &mask);
            std::free(attributes);
        }
    }
    m_owner = owner;
    if (owner == XCB_NONE)
        return std::nullopt;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, owner, m_colors, XCB_ATOM_CARDINAL, 0, 12), nullptr);
    QList<quint32> values;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return foregroundOf(values);
}

void TrayIconColors::refresh()
{
    update(read());
    askForStatusNotifierHost();
}

void TrayIconColors::update(std::optional<QColor> foreground)
{
    if (foreground == m_foreground)
        return;
    m_foreground = foreground;
    Q_EMIT changed();
}

void TrayIconColors::askForStatusNotifierHost()
{
    // Qt docks the icon with a StatusNotifier host in place of an XEmbed tray whenever one is
    // there. The bus is asked without waiting; until it answers, the last answer holds.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const quint64 asked = ++m_hostQuestions;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(busDaemonCall(QStringLiteral("NameHasOwner"), {QStringLiteral("org.kde.StatusNotifierWatcher")})), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher *self) {
        self->deleteLater();
        // Only the latest question counts: an earlier answer may be out of date.
        if (asked != m_hostQuestions)
            return;
        const QDBusPendingReply<bool> reply = *self;
        const bool host = reply.isValid() && reply.value();
        if (host == m_statusNotifierHost)
            return;
        m_statusNotifierHost = host;
        update(read());
    });
}

bool TrayIconColors::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_owner)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    bool concerned = false;
    switch (event->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        concerned = notify->window == m_owner && notify->atom == m_colors;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        concerned = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == m_owner;
        break;
    default:
        break;
    }
    // Looked at once this event is handled, never from inside the dispatch.
    if (concerned)
        QMetaObject::invokeMethod(this, &TrayIconColors::refresh, Qt::QueuedConnection);
    return false;
}

QImage TrayIconColors::draw(const QImage &mask, std::optional<QColor> foreground, bool darkScheme)
{
    const qreal scale = mask.devicePixelRatio();
    if (foreground) {
        QImage image = filled(mask, *foreground);
        image.setDevicePixelRatio(scale);
        return image;
    }
    // The scheme's text colour inside a halo of the opposite lightness, a sixteenth of the icon's
    // height wide (a point at tray size): on a dark panel the halo outlines a dark glyph, on a
    // light one the glyph itself shows.
    const QColor body = darkScheme ? QColor(Qt::white) : QColor(Qt::black);
    const QColor halo = darkScheme ? QColor(Qt::black) : QColor(Qt::white);
    const int r = std::max(1, qRound(mask.height() / 16.0));
    const QImage haloStamp = filled(mask, halo);
    QImage haloImage(mask.width() + 2 * r, mask.height() + 2 * r, QImage::Format_ARGB32_Premultiplied);
    haloImage.fill(Qt::transparent);
    {
        QPainter p(&haloImage);
        for (int dx = -r; dx <= r; ++dx) {
            for (int dy = -r; dy <= r; ++dy) {
                if (dx * dx + dy * dy <= r * r + 1)
                    p.drawImage(QPoint(r + dx, r + dy), haloStamp);
            }
        }
    }
    QImage image(haloImage.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setOpacity(0.85);
        p.drawImage(QPoint(0, 0), haloImage);
        p.setOpacity(1);
        p.drawImage(QPoint(r, r), filled(mask, body));
    }
    image.setDevicePixelRatio(scale);
    return image;
}
