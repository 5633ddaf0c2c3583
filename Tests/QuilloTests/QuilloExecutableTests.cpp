#include "QtPrinters.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace {

const QString busName = QStringLiteral("org.quillo.quillo");

// The executable with a scratch home, so it never touches the user's settings.
class QuilloExecutableTest : public ::testing::Test
{
protected:
    QTemporaryDir home;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    void start(QProcess &process, const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUILLO_EXECUTABLE), QStringList{});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    static bool waitFor(const std::function<bool()> &condition, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }
};

TEST_F(QuilloExecutableTest, WithoutADisplayItSaysWhatIsMissingAndExits)
{
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess process;
    start(process, env);
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    EXPECT_TRUE(err.startsWith(QStringLiteral("quillo: "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("DISPLAY"))) << err.toStdString();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 0) << err.toStdString();
}

TEST_F(QuilloExecutableTest, AnUnreachableDisplayIsNamed)
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987"));
    QProcess process;
    start(process, env);
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError()).contains(QStringLiteral("\":987\"")));
}

TEST_F(QuilloExecutableTest, RunsOnceReopensOnASecondLaunchAndQuitsCleanlyOnSigterm)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the X server and session bus that make test starts";

    // The user had Pristo and Tabulo on and has seen the first-launch hint; quitting must not
    // rewrite any of that.
    QDir().mkpath(home.filePath(QStringLiteral("config/quillo")));
    QFile saved(home.filePath(QStringLiteral("config/quillo/org.quillo.quillo.json")));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write(R"({"EnabledTools": ["pristo", "tabulo"], "didShowWelcome": true})");
    saved.close();

    QProcess first;
    start(first, environment());
    auto *bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(waitFor([&] { return bus->isServiceRegistered(busName).value(); }))
        << first.readAllStandardError().toStdString();

    QProcess second;
    start(second, environment());
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return !bus->isServiceRegistered(busName).value(); }));

    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray(R"({"EnabledTools": ["pristo", "tabulo"], "didShowWelcome": true})"));
}

} // namespace
