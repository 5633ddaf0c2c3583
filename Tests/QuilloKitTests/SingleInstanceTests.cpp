#include "EventWait.h"
#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

// The session bus of `make test`. The copy already running is a second connection of the test's
// own, so that the bus sees two programs.
namespace {

const QString objectPath = QStringLiteral("/org/quillo/Application");

// A copy that already runs: it owns the name and counts the reopen requests it is sent.
class RunningCopy : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillo.Application")

public:
    int reopened = 0;

public Q_SLOTS:
    Q_SCRIPTABLE void Reopen() { ++reopened; }
};

class SingleInstanceTest : public ::testing::Test
{
protected:
    // Unique to this test program's run, so parallel runs never meet.
    const QString name = QStringLiteral("org.quillo.singleinstancetest.p%1").arg(QCoreApplication::applicationPid());
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running-copy"));

    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected() || !other.isConnected())
            GTEST_SKIP() << "needs the session bus that make test starts";
    }
    void TearDown() override
    {
        other.unregisterService(name);
        other.unregisterObject(objectPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("running-copy"));
    }

    bool owned() const { return other.interface()->isServiceRegistered(name).value(); }

    // What claim() said, served from the event loop.
    static std::optional<SingleInstance::Outcome> claimed(SingleInstance &instance)
    {
        std::optional<SingleInstance::Outcome> outcome;
        QObject::connect(&instance, &SingleInstance::claimed, [&](SingleInstance::Outcome o) { outcome = o; });
        instance.claim();
        EventWait::until([&] { return outcome.has_value(); }, 15000);
        return outcome;
    }
};

TEST_F(SingleInstanceTest, TheFirstCopyOwnsTheNameHearsReopenAndGivesTheNameBack)
{
    {
        SingleInstance instance(name);
        EXPECT_EQ(claimed(instance), SingleInstance::Outcome::Primary);
        EXPECT_TRUE(owned());

        // A later launch asks it to reopen.
        QSignalSpy reopen(&instance, &SingleInstance::reopenRequested);
        const QDBusMessage ask = QDBusMessage::createMethodCall(name, objectPath, QStringLiteral("org.quillo.Application"),
                                                                QStringLiteral("Reopen"));
        other.asyncCall(ask);
        EXPECT_TRUE(EventWait::until([&] { return reopen.count() == 1; }, 15000));
    }
    // Gone: the name is free for the next start.
    EXPECT_TRUE(EventWait::until([&] { return !owned(); }, 15000));
}

TEST_F(SingleInstanceTest, ALaterCopyAsksTheRunningOneToReopenAndHandsOver)
{
    RunningCopy running;
    ASSERT_TRUE(other.registerObject(objectPath, &running, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(other.registerService(name));

    SingleInstance later(name);
    QSignalSpy handedOver(&later, &SingleInstance::handedOver);
    EXPECT_EQ(claimed(later), SingleInstance::Outcome::AskedRunningCopy);
    EXPECT_TRUE(EventWait::until([&] { return handedOver.count() == 1; }, 15000));
    EXPECT_EQ(running.reopened, 1);
    EXPECT_EQ(other.interface()->serviceOwner(name).value(), other.baseService()) << "the running copy keeps its name";
}

TEST_F(SingleInstanceTest, ALaterCopyEndsEvenWhenTheRunningOneNeverAnswers)
{
    // The name's owner has no object to answer with: the bus says so, and the later copy ends.
    ASSERT_TRUE(other.registerService(name));
    SingleInstance later(name);
    QSignalSpy handedOver(&later, &SingleInstance::handedOver);
    EXPECT_EQ(claimed(later), SingleInstance::Outcome::AskedRunningCopy);
    EXPECT_TRUE(EventWait::until([&] { return handedOver.count() == 1; }, 15000));
}

TEST_F(SingleInstanceTest, ACopyGoneBeforeTheAnswerStillGivesTheNameBack)
{
    {
        SingleInstance instance(name);
        instance.claim();
        // Destroyed with the claim under way or its answer not yet served.
    }
    EXPECT_TRUE(EventWait::until([&] { return !owned(); }, 15000));
    SingleInstance next(name);
    EXPECT_EQ(claimed(next), SingleInstance::Outcome::Primary);
}

} // namespace

#include "SingleInstanceTests.moc"
