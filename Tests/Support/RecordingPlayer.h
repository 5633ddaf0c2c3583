/*
 * Claims an MPRIS name on the session bus and answers with the fixed state given at construction,
 * while each method call is appended to a list the test reads. Calls arrive through the event
 * loop, so a test has to process events before it looks.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A media player on the test session's bus that only writes down what it was asked.
class RecordingPlayer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanGoNext READ canGoNext)

public:
    // `name` is both the connection's name and the service suffix, so players alive together need
    // different ones.
    RecordingPlayer(const QString &name, QString status, bool canPlay, bool canGoNext)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)), m_name(name),
          m_status(std::move(status)), m_canPlay(canPlay), m_canGoNext(canGoNext)
    {
        // The object comes before the service name, so whoever sees the name appear can already
        // call it.
        m_bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        m_bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + name);
    }
    ~RecordingPlayer() override
    {
        m_bus.unregisterService(QStringLiteral("org.mpris.MediaPlayer2.") + m_name);
        QDBusConnection::disconnectFromBus(m_name);
    }

    QString playbackStatus() const { return m_status; }
    bool canPlay() const { return m_canPlay; }
    bool canGoNext() const { return m_canGoNext; }

    QStringList calls;

public Q_SLOTS:
    // The status stays as it was; only the call is noted.
    void PlayPause() { calls.append(QStringLiteral("PlayPause")); }
    void Next() { calls.append(QStringLiteral("Next")); }

private:
    QDBusConnection m_bus;
    QString m_name;
    QString m_status;
    bool m_canPlay;
    bool m_canGoNext;
};
