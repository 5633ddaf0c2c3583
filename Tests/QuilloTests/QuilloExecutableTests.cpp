/*
 * Runs the built programs as child processes and judges them from outside: by exit code, standard
 * error, the name held on the session bus, the windows on the X server and the settings file left
 * on disk. The fixture gives each test a scratch home and an environment that points the child
 * there. Two tests break the display on purpose and expect a quick exit. The others need a working
 * one, skip themselves without it, and end the running program with SIGTERM. The single-copy tests
 * also wait for the bus name to be released, because all of them use the same session bus.
 */
#include "EventWait.h"
#include "QtPrinters.h"
#include "X11Session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdlib>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

const QString busName = QStringLiteral("org.quillo.quillo");

// The executable with a scratch home, so it never touches the user's settings.
class QuilloExecutableTest : public ::testing::Test
{
protected:
    // GoogleTest builds a fresh fixture for each test, so no settings carry over from one to the
    // next. The directory is deleted with the fixture, after the QProcess objects local to the
    // test body are gone.
    QTemporaryDir home;

    QProcessEnvironment environment() const
    {
        // Starts from the real environment so that the display and the session bus address still
        // reach the child; only the places for files are redirected.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // A platform plugin forced on the test run would be inherited here, and the child would
        // then not choose one from the display variables under test.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    void start(QProcess &process, const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUILLO_EXECUTABLE), QStringList{});
        // waitForStarted shows only that the process exists, not that it is ready. A failed ASSERT
        // leaves this helper, not the test that called it.
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // The suite's settings file as the user left it; its path.
    QString saveSettings(const QByteArray &json) const
    {
        // The path has to match XDG_CONFIG_HOME in environment(), and the folder must exist first
        // because opening a QFile does not create it.
        QDir().mkpath(home.filePath(QStringLiteral("config/quillo")));
        QFile saved(home.filePath(QStringLiteral("config/quillo/org.quillo.quillo.json")));
        // Comparing sizes catches a short write. The file is closed when this function returns, so
        // a program started afterwards reads the full text.
        EXPECT_TRUE(saved.open(QIODevice::WriteOnly) && saved.write(json) == json.size());
        return saved.fileName();
    }

    // The time is an upper limit with room for a whole program to start. Callers check the result,
    // so a timeout fails at the line that waited.
    static bool waitFor(const std::function<bool()> &condition, int ms = 15000) { return EventWait::until(condition, ms); }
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
    // The final newline was trimmed above, so a count of zero means that the message is exactly
    // one line.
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
    // The quotes are part of the text looked for: the message has to show the display value as it
    // was given, set off from the words around it.
    EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError()).contains(QStringLiteral("\":987\"")));
}

TEST_F(QuilloExecutableTest, RunsOnceReopensOnASecondLaunchAndQuitsCleanlyOnSigterm)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the X server and session bus that make test starts";

    // The user had Pristo and Tabulo on and has seen the first-launch hint; quitting must not
    // rewrite any of that.
    QFile saved(saveSettings(R"({"EnabledTools": ["pristo", "tabulo"], "didShowWelcome": true})"));

    QProcess first;
    start(first, environment());
    auto *bus = QDBusConnection::sessionBus().interface();
    // Only the name on the bus shows that the first copy can be found by a second. Launching the
    // second one sooner would be the race that the next test covers.
    ASSERT_TRUE(waitFor([&] { return bus->isServiceRegistered(busName).value(); }))
        << first.readAllStandardError().toStdString();

    QProcess second;
    start(second, environment());
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second launch must end by itself without replacing or stopping the first.
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    // SIGTERM left to its default action would end the process by signal, which QProcess reports
    // as CrashExit. NormalExit therefore shows that the program handled it and left on its own.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return !bus->isServiceRegistered(busName).value(); }));

    // The comparison is byte for byte, so even saving the same values with other spacing or key
    // order would fail.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray(R"({"EnabledTools": ["pristo", "tabulo"], "didShowWelcome": true})"));
}

TEST_F(QuilloExecutableTest, TwoStartsAtOnceLeaveOneRunningCopy)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the X server and session bus that make test starts";
    saveSettings(R"({"EnabledTools": ["pristo"], "didShowWelcome": true})");

    // Both ask the bus for the name before either has it: one runs, the other hands over to it.
    QProcess one;
    QProcess two;
    start(one, environment());
    start(two, environment());
    ASSERT_TRUE(waitFor([&] { return one.state() == QProcess::NotRunning || two.state() == QProcess::NotRunning; }));
    // Either copy may win, so the roles are settled by which one has stopped; comparing addresses
    // then picks the other.
    QProcess &ended = one.state() == QProcess::NotRunning ? one : two;
    QProcess &running = &ended == &one ? two : one;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0) << ended.readAllStandardError().toStdString();
    auto *bus = QDBusConnection::sessionBus().interface();
    // Comparing process ids proves that the surviving copy owns the name, which a check for mere
    // registration would not.
    ASSERT_TRUE(waitFor([&] { return bus->servicePid(busName).value() == uint(running.processId()); }));
    EXPECT_EQ(running.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(15000));
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return !bus->isServiceRegistered(busName).value(); }));
}

// xdotool reads the name as a regular expression, so the anchors demand the whole title: without
// them "Quillo" would also match "Quillo is in your system tray". It prints one id per match, so
// empty output means no such window, and also covers xdotool failing to start.
bool visibleWindowNamed(const QString &name)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                              QLatin1Char('^') + name + QLatin1Char('$')});
    xdotool.waitForFinished(10000);
    return !xdotool.readAllStandardOutput().trimmed().isEmpty();
}

// The suite and a stand-alone tool app: the same start-up on the kit's tray pieces.
struct FirstStart
{
    const char *name;
    const char *program;
    // Serves as the panel's window title and as the beginning of the hint's title.
    const char *appName;
};

class FirstStartWithoutATray : public QuilloExecutableTest, public ::testing::WithParamInterface<FirstStart>
{
};

TEST_P(FirstStartWithoutATray, LeavesTheKeyboardWithTheUsersWindow)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs the X server that make test starts, and xdotool";
    const QString name = QString::fromLatin1(GetParam().appName);
    // Stands in for the window the user is typing in. It must hold the focus before the app
    // starts, or the checks further down would prove nothing.
    X11Session::FocusedWindow other;
    ASSERT_TRUE(waitFor([&] { return other.hasFocus(); }));

    // No tray on this display: the panel opens so the app can be reached, then the hint.
    QProcess app;
    // The fixture's start() runs the suite's executable, so the program under test is launched by
    // hand here.
    app.setProcessEnvironment(environment());
    app.start(QString::fromLocal8Bit(GetParam().program), QStringList{});
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return visibleWindowNamed(name + QStringLiteral(" is in your system tray")); }))
        << app.readAllStandardError().toStdString();
    // The two are mapped in their own time: the panel may show just after the hint.
    EXPECT_TRUE(waitFor([&] { return visibleWindowNamed(name); }));
    // Neither window takes the keyboard from the window the user is in, now or a moment later.
    QDeadlineTimer watch(1000);
    // Samples the focus every 50 ms for a second, about twenty times, to catch a window that grabs
    // the keyboard late.
    while (!watch.hasExpired()) {
        ASSERT_TRUE(other.hasFocus());
        QThread::msleep(50);
    }
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitCode(), 0);
}

// The last argument names the cases, so they end in /suite and /tabulo instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Apps, FirstStartWithoutATray,
                         ::testing::Values(FirstStart{"suite", QUILLO_EXECUTABLE, "Quillo"},
                                           FirstStart{"tabulo", TABULO_EXECUTABLE, "Tabulo"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
