#include "MprisMediaKeys.h"

#include "BusDaemonCall.h"
#include "X11Connection.h"
#include "X11ErrorTrap.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString mprisPrefix = u"org.mpris.MediaPlayer2."_s;
const QString playerInterface = u"org.mpris.MediaPlayer2.Player"_s;
const QString mprisPath = u"/org/mpris/MediaPlayer2"_s;

}

MprisMediaKeys::MprisMediaKeys(QDBusConnection bus, QByteArray display, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_displayName(std::move(display))
{
}

MprisMediaKeys::~MprisMediaKeys()
{
    if (m_display)
        XCloseDisplay(m_display);
}

QString MprisMediaKeys::unavailableReason() const
{
    if (m_bus.isConnected() || !m_displayName.isEmpty())
        return {};
    return u"Media keys need a session bus or an X11 display."_s;
}

void MprisMediaKeys::press(MediaKey key)
{
    if (!m_bus.isConnected()) {
        typeKey(key);
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(busDaemonCall(u"ListNames"_s), 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        QStringList services;
        if (!reply.isError())
            for (const QString &name : reply.value())
                if (name.startsWith(mprisPrefix))
                    services.append(name);
        services.sort();
        askPlayers(key, services);
    });
}

void MprisMediaKeys::askPlayers(MediaKey key, const QStringList &services)
{
    if (services.isEmpty()) {
        typeKey(key);
        return;
    }
    // Every player answers (or fails) before one is chosen; the answers keep the services' order.
    struct Round
    {
        std::vector<Player> players;
        int waiting = 0;
    };
    auto round = std::make_shared<Round>();
    round->players.resize(size_t(services.size()));
    round->waiting = int(services.size());
    for (qsizetype i = 0; i < services.size(); ++i) {
        round->players[size_t(i)].service = services[i];
        QDBusMessage get = QDBusMessage::createMethodCall(services[i], mprisPath, u"org.freedesktop.DBus.Properties"_s,
                                                          u"GetAll"_s);
        get << playerInterface;
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, 1000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key, watcher, round, i] {
            watcher->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *watcher;
            if (!reply.isError()) {
                const QVariantMap properties = reply.value();
                Player &player = round->players[size_t(i)];
                player.status = properties.value(u"PlaybackStatus"_s).toString();
                player.canPlay = properties.value(u"CanPlay"_s).toBool() || properties.value(u"CanPause"_s).toBool();
                player.canGoNext = properties.value(u"CanGoNext"_s).toBool();
            }
            if (--round->waiting == 0)
                choose(key, round->players);
        });
    }
}

void MprisMediaKeys::choose(MediaKey key, const std::vector<Player> &players)
{
    const auto can = [key](const Player &player) { return key == MediaKey::Play ? player.canPlay : player.canGoNext; };
    auto chosen = std::find_if(players.begin(), players.end(),
                               [&](const Player &player) { return player.status == u"Playing"_s && can(player); });
    if (chosen == players.end())
        chosen = std::find_if(players.begin(), players.end(), can);
    if (chosen == players.end()) {
        typeKey(key);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(chosen->service, mprisPath, playerInterface,
                                                             key == MediaKey::Play ? u"PlayPause"_s : u"Next"_s);
    // Nobody waits for the answer: a player that fails to act shows it itself.
    m_bus.asyncCall(call, 2000);
}

void MprisMediaKeys::typeKey(MediaKey key)
{
    if (m_displayName.isEmpty())
        return;
    if (!m_display)
        m_display = X11Connection::open(m_displayName);
    if (!m_display)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
        return;
    const KeyCode code = XKeysymToKeycode(m_display, key == MediaKey::Play ? XF86XK_AudioPlay : XF86XK_AudioNext);
    if (code == 0)
        return;
    X11ErrorTrap trap(m_display);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    trap.sync();
}
