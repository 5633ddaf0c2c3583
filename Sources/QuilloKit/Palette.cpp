/*
 * Supplies the views' colours in a light and a dark variant, chosen by the single flag m_dark. At
 * construction the flag comes from the environment, the desktop portal or Qt's own palette, in
 * that order; later the portal's change signal can move it through setDark(). The getters work out
 * their colour from the flag on each call, so whoever keeps a colour has to read it again after
 * changed().
 */
#include "Palette.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {
QColor srgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal answers 1 for "prefer dark", 2 for "prefer light", 0 for no preference.
std::optional<bool> schemeValue(const QVariant &value)
{
    // The number may arrive bare or inside several variant layers; the loop peels off as many as
    // there are.
    QVariant v = value;
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // No preference and a value that is not a number both give nullopt, which leaves the decision
    // to the caller: 0 gives nullopt, 1 true, 2 false.
    if (!ok || scheme == 0)
        return std::nullopt;
    return scheme == 1;
}
}

Palette::Palette(QObject *parent) : QObject(parent), m_dark(desktopPrefersDark())
{
    // With a scheme forced through the environment, the desktop's later changes are not listened
    // to, so the forced one stays.
    if (qEnvironmentVariableIsEmpty("QUILLO_COLOR_SCHEME")) {
        QDBusConnection::sessionBus().connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"),
                                              this, SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    }
}

Palette *Palette::create(QQmlEngine *, QJSEngine *)
{
    return new Palette;
}

void Palette::setDark(bool dark)
{
    // A repeated announcement of the same scheme must not make the views redraw.
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}

void Palette::portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    // The portal sends this signal for other settings too.
    if (nameSpace != appearance || key != colorScheme)
        return;
    // A change to "no preference" keeps the current scheme.
    if (const auto dark = schemeValue(value.variant()))
        setDark(*dark);
}

namespace {
std::optional<QVariant> readPortal(const QString &nameSpace, const QString &key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    call << nameSpace << key;
    // Waits at most 500 ms, since the constructor calls this and a silent portal would hold up the
    // start. A timeout comes back as an error message and so ends in nullopt.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant v = reply.arguments().first();
    while (v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}
}

bool Palette::desktopReducesMotion()
{
    if (qgetenv("QUILLO_REDUCE_MOTION") == "1")
        return true;
    // Motion is reduced only on a definite boolean false; without a portal, or with a value of
    // another type, animations stay on.
    const auto animations = readPortal(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    return animations && animations->typeId() == QMetaType::Bool && !animations->toBool();
}

bool Palette::desktopPrefersDark()
{
    // Only the exact words "dark" and "light" decide here; other values go on to the desktop's
    // setting.
    const QByteArray forced = qgetenv("QUILLO_COLOR_SCHEME");
    if (forced == "dark")
        return true;
    if (forced == "light")
        return false;

    if (const auto scheme = readPortal(appearance, colorScheme)) {
        // No preference falls through to the palette below.
        if (const auto dark = schemeValue(*scheme))
            return *dark;
    }
    // Without an application object there is no palette to ask, and light is the answer. Otherwise
    // the window colour decides: a lightness of 0.16 counts as dark, 0.97 as light.
    if (qGuiApp)
        return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    return false;
}

QColor Palette::quillo() const
{
    return m_dark ? srgb(0.29, 0.42, 0.95) : srgb(0.18, 0.34, 0.88);
}

QColor Palette::amber() const
{
    return m_dark ? srgb(0.961, 0.62, 0.043) : srgb(0.761, 0.255, 0.047);
}

QColor Palette::mist() const
{
    // The same tint as highlight(), at 6 percent opacity instead of 10; being translucent, it
    // mixes with whatever lies beneath.
    return m_dark ? srgb(0.925, 0.933, 0.957, 0.06) : srgb(0.184, 0.337, 0.878, 0.06);
}

QColor Palette::highlight() const
{
    return m_dark ? srgb(0.925, 0.933, 0.957, 0.1) : srgb(0.184, 0.337, 0.878, 0.1);
}

QColor Palette::line() const
{
    return m_dark ? srgb(0.149, 0.169, 0.227) : srgb(0.89, 0.906, 0.941);
}

QColor Palette::window() const
{
    return m_dark ? srgb(0.153, 0.157, 0.173) : srgb(0.965, 0.965, 0.969);
}

QColor Palette::primaryText() const
{
    return m_dark ? srgb(1, 1, 1, 0.88) : srgb(0, 0, 0, 0.85);
}

QColor Palette::secondaryText() const
{
    return m_dark ? srgb(1, 1, 1, 0.55) : srgb(0, 0, 0, 0.5);
}

QColor Palette::tertiaryText() const
{
    return m_dark ? srgb(1, 1, 1, 0.25) : srgb(0, 0, 0, 0.26);
}

QColor Palette::quaternaryFill() const
{
    return m_dark ? srgb(1, 1, 1, 0.1) : srgb(0, 0, 0, 0.1);
}

QColor Palette::divider() const
{
    return m_dark ? srgb(1, 1, 1, 0.1) : srgb(0, 0, 0, 0.1);
}
