#pragma once

#include "MediaKeys.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>

typedef struct _XDisplay Display;

// Media keys through MPRIS: PlayPause or Next goes to the player that is playing, else to the
// first player (by bus name) that can take it. With no such player the key is typed through XTest
// (XF86AudioPlay, XF86AudioNext), for a desktop that handles the keys itself.
class MprisMediaKeys final : public QObject, public MediaKeys
{
    Q_OBJECT

public:
    explicit MprisMediaKeys(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QByteArray display = qgetenv("DISPLAY"), QObject *parent = nullptr);
    ~MprisMediaKeys() override;

    void press(MediaKey key) override;
    QString unavailableReason() const override;

private:
    struct Player
    {
        QString service;
        QString status;
        bool canPlay = false;
        bool canGoNext = false;
    };
    void askPlayers(MediaKey key, const QStringList &services);
    void choose(MediaKey key, const std::vector<Player> &players);
    void typeKey(MediaKey key);

    QDBusConnection m_bus;
    QByteArray m_displayName;
    Display *m_display = nullptr;
};
