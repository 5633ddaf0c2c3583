#include "QtPrinters.h"
#include "X11Session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

// The stand-alone Tabulo on a real X server with a tray: its icon docks, a click opens the panel,
// Return cleans the folder, Ctrl+Z undoes the clean.
namespace {

// The shared X11 test helpers, with the patience a whole program's start needs.
bool waitFor(const std::function<bool()> &condition, int ms = 15000)
{
    return X11Session::waitFor(condition, ms);
}

QString run(const QString &program, const QStringList &arguments)
{
    return QString::fromLocal8Bit(X11Session::run(program, arguments));
}

class TabuloExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs the X server of make test, trayer and xdotool";
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
        // The first-launch hint was seen before: it would take the keyboard.
        QDir().mkpath(home.filePath(QStringLiteral("config/quillo")));
        QFile saved(home.filePath(QStringLiteral("config/quillo/org.quillo.tabulo.app.json")));
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        saved.write(R"({"didShowWelcome": true})");
        saved.close();
        QDir().mkpath(desktop());
    }
    void TearDown() override
    {
        if (tabulo.state() != QProcess::NotRunning) {
            tabulo.kill();
            tabulo.waitForFinished();
        }
        tray.kill();
        tray.waitForFinished();
    }

    QString desktop() const { return home.filePath(QStringLiteral("Desktop")); }
    bool onDesktop(const QString &name) const { return QFile::exists(desktop() + QLatin1Char('/') + name); }
    void touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QUILLO_REDUCE_MOTION"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        tabulo.setProcessEnvironment(env);
        tabulo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tabulo.start(QStringLiteral(TABULO_EXECUTABLE), {});
        ASSERT_TRUE(tabulo.waitForStarted(10000));
    }
    std::optional<QRect> icon() const { return X11Session::trayIcon(QStringLiteral("tabulo"), QStringLiteral("Tabulo")); }
    bool panelShown() const { return X11Session::windowShown(QStringLiteral("Tabulo")); }
    void key(const char *name)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(name)});
    }

    QTemporaryDir home;
    QProcess tray;
    QProcess tabulo;
};

TEST_F(TabuloExecutableTest, StartsSortsTheFolderAndUndoesIt)
{
    touch(desktop() + QStringLiteral("/photo.png"));
    touch(desktop() + QStringLiteral("/report.pdf"));
    touch(desktop() + QStringLiteral("/song.mp3"));
    start();

    // The icon may be listed before the tray has placed it or before it takes clicks: look it up
    // and click again until the panel shows.
    ASSERT_TRUE(waitFor([&] {
        const std::optional<QRect> docked = icon();
        if (!docked)
            return false;
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(docked->center().x()),
                                        QString::number(docked->center().y()), QStringLiteral("click"), QStringLiteral("1")});
        return waitFor([&] { return panelShown(); }, 2000);
    }, 30000));
    // Keys reach the panel once it holds the keyboard.
    ASSERT_TRUE(waitFor([] { return X11Session::focusedWindowName() == QStringLiteral("Tabulo"); }));

    // Return is the Clean button's key.
    // The record is written when the clean is done.
    const QString record = home.filePath(QStringLiteral("data/Tabulo/last-clean.json"));
    key("Return");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(record); }));
    EXPECT_TRUE(onDesktop(QStringLiteral("Images/photo.png")));
    EXPECT_TRUE(onDesktop(QStringLiteral("Documents/report.pdf")));
    EXPECT_FALSE(onDesktop(QStringLiteral("photo.png")));
    EXPECT_TRUE(onDesktop(QStringLiteral("song.mp3")));

    // Ctrl+Z is the Undo button's key; an undo that put everything back leaves no record.
    key("ctrl+z");
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(record); }));
    EXPECT_TRUE(onDesktop(QStringLiteral("photo.png")));
    EXPECT_TRUE(onDesktop(QStringLiteral("report.pdf")));
    EXPECT_FALSE(QDir(desktop() + QStringLiteral("/Images")).exists());
    EXPECT_FALSE(QDir(desktop() + QStringLiteral("/Documents")).exists());

    ::kill(static_cast<pid_t>(tabulo.processId()), SIGTERM);
    ASSERT_TRUE(tabulo.waitForFinished(15000));
    EXPECT_EQ(tabulo.exitCode(), 0);
}

} // namespace
