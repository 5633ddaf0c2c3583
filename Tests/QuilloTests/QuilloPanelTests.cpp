#include "QtPrinters.h"
#include "TrayAppRun.h"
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

// The real suite on a real X server with a tray: the icon docks, a click opens the panel, and
// the keyboard turns a tool on, which survives a restart.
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

// The geometry of the first visible window whose name is exactly `name` and that is `width` wide.
std::optional<QRect> windowNamed(const QString &name, int width = -1)
{
    const QStringList ids = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--name"), QLatin1Char('^') + name + QLatin1Char('$')})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
    static const QRegularExpression geometry(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    for (const QString &id : ids) {
        const QString info = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
        const auto p = position.match(info);
        const auto g = geometry.match(info);
        if (!p.hasMatch() || !g.hasMatch())
            continue;
        const QRect rect(p.captured(1).toInt(), p.captured(2).toInt(), g.captured(1).toInt(), g.captured(2).toInt());
        if (width < 0 || rect.width() == width)
            return rect;
    }
    return std::nullopt;
}

// Our icon inside the tray's panel, once the tray has taken it in: before that it is a small
// window of its own at the screen's corner, where a click reaches nothing.
std::optional<QRect> dockedIcon()
{
    const std::optional<QRect> tray = windowNamed(QStringLiteral("panel"));
    if (!tray)
        return std::nullopt;
    const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    static const QRegularExpression docked(QStringLiteral("\"Quillo\": \\(\"quillo\" \"Quillo\"\\)\\s+(\\d+)x(\\d+)\\+\\d+\\+\\d+\\s+\\+(\\d+)\\+(\\d+)"));
    for (const auto &m : docked.globalMatch(tree)) {
        const QRect icon(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        if (icon.width() <= 64 && tray->contains(icon)) // the icon, not the panel
            return icon;
    }
    return std::nullopt;
}

class QuilloPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs the X server of make test, trayer and xdotool";
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
        ASSERT_TRUE(waitFor([] { return windowNamed(QStringLiteral("panel")).has_value(); }));
        // The first-launch hint was seen before: it would take the keyboard.
        QDir().mkpath(configDir());
        QFile saved(settingsFile());
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        saved.write(R"({"didShowWelcome": true})");
    }
    void TearDown() override
    {
        if (quillo.state() != QProcess::NotRunning) {
            quillo.kill();
            quillo.waitForFinished();
        }
        tray.kill();
        tray.waitForFinished();
    }

    QString configDir() const { return home.filePath(QStringLiteral("config/quillo")); }
    QString settingsFile() const { return configDir() + QStringLiteral("/org.quillo.quillo.json"); }
    QByteArray settings() const
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void startQuillo()
    {
        quillo.setProcessEnvironment(TrayAppRun::environment(home));
        quillo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        quillo.start(QStringLiteral(QUILLO_EXECUTABLE), {});
        ASSERT_TRUE(quillo.waitForStarted(10000));
    }
    void quit()
    {
        ::kill(static_cast<pid_t>(quillo.processId()), SIGTERM);
        ASSERT_TRUE(quillo.waitForFinished(15000));
        EXPECT_EQ(quillo.exitCode(), 0);
    }

    QTemporaryDir home;
    QProcess tray;
    QProcess quillo;
};

TEST_F(QuilloPanelTest, TheTrayIconOpensThePanelAndAToolTurnedOnStaysOn)
{
    startQuillo();
    // The icon docks into the tray: a window of ours inside the tray's panel.
    std::optional<QRect> icon;
    ASSERT_TRUE(waitFor([&] { return (icon = dockedIcon()).has_value(); }));

    // A click on the icon opens the 340-wide panel under it.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(icon->center().x()),
                                    QString::number(icon->center().y()), QStringLiteral("click"), QStringLiteral("1")});
    std::optional<QRect> panel;
    ASSERT_TRUE(waitFor([&] { return (panel = windowNamed(QStringLiteral("Quillo"), 340)).has_value(); }));
    EXPECT_GT(panel->top(), icon->top());

    // Down selects the first row (Tabulo), Return opens its page, Return turns it on: keys reach
    // the panel once it holds the keyboard, and it handles them in the order typed.
    ASSERT_TRUE(waitFor([] { return X11Session::focusedWindowName() == QStringLiteral("Quillo"); }));
    for (const char *key : {"Down", "Return", "Return"})
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
    ASSERT_TRUE(waitFor([&] { return settings().contains("\"EnabledTools\""); })) << settings().toStdString();
    EXPECT_TRUE(settings().contains("\"tabulo\""));
    quit();

    // After a restart the tool is still on and nothing was rewritten.
    const QByteArray before = settings();
    startQuillo();
    ASSERT_TRUE(waitFor([] { return dockedIcon().has_value(); }));
    quit();
    EXPECT_EQ(settings(), before);
}

} // namespace
