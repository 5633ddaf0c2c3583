#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class Worker;

// One running copy per user session. The first copy owns a well-known name on the session bus;
// a later launch finds the name taken, asks the owner to reopen and exits once it has answered.
// Nothing here waits on the GUI thread: connecting to the bus and asking for the name take as long
// as the bus does, so they are done on a worker and the answer comes back through the event loop.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillo.Application")

public:
    enum class Outcome { Primary, AskedRunningCopy, NoSessionBus };
    Q_ENUM(Outcome)

    // serviceName: "org.quillo.quillo" for the suite, "org.quillo.<slug>" for a stand-alone tool.
    explicit SingleInstance(QString serviceName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, or asks the running owner to reopen: `claimed()` follows from the event
    // loop, and for a later launch `handedOver()` once the owner has answered (or has not within
    // three seconds).
    void claim();

    // The event loop of a program that runs once: claims the name, runs `start` once this copy is
    // the one to run (or there is no session bus to ask), and otherwise ends with 0 once the
    // running copy has had the request. Returns the event loop's exit code.
    int exec(const std::function<void()> &start);

public Q_SLOTS:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Reopen();

Q_SIGNALS:
    void claimed(SingleInstance::Outcome outcome);
    void reopenRequested();
    // The running copy has had the request; the later launch may end.
    void handedOver();

private:
    void askRunningCopy();

    const QString m_serviceName;
    // Set on the worker the moment the bus gives us the name, so it is given back even when this
    // object goes before the answer reaches the GUI thread.
    const std::shared_ptr<std::atomic<bool>> m_owned = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<Worker> m_worker;
};
