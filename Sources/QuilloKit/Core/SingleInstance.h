#pragma once

#include <QObject>
#include <QString>

// One running copy per user session. The first copy owns a well-known name on the session bus;
// a later launch finds the name taken, asks the owner to reopen and exits once it has answered.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillo.Application")

public:
    enum class Outcome { Primary, AskedRunningCopy, NoSessionBus };

    // serviceName: "org.quillo.quillo" for the suite, "org.quillo.<slug>" for a stand-alone tool.
    explicit SingleInstance(QString serviceName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, or asks the running owner to reopen: `handedOver()` follows once it has
    // answered (or has not within three seconds), served by the event loop, never waited for.
    Outcome claim();

public Q_SLOTS:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Reopen();

Q_SIGNALS:
    void reopenRequested();
    // The running copy has had the request; the later launch may end.
    void handedOver();

private:
    QString m_serviceName;
    bool m_registered = false;
};
