#include "QtPrinters.h"
#include "X11Session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The stand-alone Parlio on a real X server with a tray, over temporary XDG folders: the icon
// docks, a click opens the panel, a second copy gives way to the first, and SIGTERM ends it
// cleanly.
namespace {

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    return X11Session::waitFor(condition, ms);
}

QString run(const QString &program, const QStringList &arguments)
{
    return QString::fromLocal8Bit(X11Session::run(program, arguments));
}

class ParlioExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(u"trayer"_s).isEmpty()
            || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            GTEST_SKIP() << "needs the X server of make test, trayer and xdotool";
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
        // The first-launch hint was seen before: it would take the keyboard.
        QDir().mkpath(home.filePath(u"config/quillo"_s));
        QFile saved(home.filePath(u"config/quillo/org.quillo.parlio.app.json"_s));
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        saved.write(R"({"didShowWelcome": true})");
    }
    void TearDown() override
    {
        for (QProcess *process : {&parlio, &second, &tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        env.insert(u"QUILLO_REDUCE_MOTION"_s, u"1"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        return env;
    }
    std::optional<QRect> icon() const { return X11Session::trayIcon(u"parlio"_s, u"Parlio"_s); }
    bool panelShown() const { return X11Session::windowShown(u"Parlio"_s); }

    QTemporaryDir home{QStringLiteral(QUILLO_BINARY_DIR "/parlio-app-XXXXXX")};
    QProcess tray;
    QProcess parlio;
    QProcess second;
};

TEST_F(ParlioExecutableTest, DocksOpensItsPanelStaysOneCopyAndEndsOnSigterm)
{
    parlio.setProcessEnvironment(environment());
    parlio.start(QStringLiteral(PARLIO_EXECUTABLE), {});
    ASSERT_TRUE(parlio.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return icon().has_value(); }));

    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(PARLIO_EXECUTABLE), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(parlio.state(), QProcess::Running);

    ASSERT_TRUE(waitFor([&] {
        const std::optional<QRect> docked = icon();
        if (!docked)
            return false;
        run(u"xdotool"_s, {u"mousemove"_s, QString::number(docked->center().x()), QString::number(docked->center().y()),
                           u"click"_s, u"1"_s});
        return waitFor([&] { return panelShown(); }, 2000);
    }));

    ::kill(static_cast<pid_t>(parlio.processId()), SIGTERM);
    ASSERT_TRUE(parlio.waitForFinished(15000));
    EXPECT_EQ(parlio.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(parlio.exitCode(), 0);
}

} // namespace
