// Kadrix killed with SIGKILL while a paste has the user's copy off the clipboard: its keeper
// puts the copy back, and leaves alone a copy the user made after our write.
#include "QtPrinters.h"
#include "X11Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ended, or a zombie waiting for whoever adopted it.
bool gone(qint64 pid)
{
    const QByteArray stat = fileText(u"/proc/%1/stat"_s.arg(pid));
    return stat.isEmpty() || stat.contains(") Z ");
}

class KeeperKillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(u"xclip"_s).isEmpty())
            GTEST_SKIP() << "needs the X server of make test and xclip";
        ASSERT_TRUE(scratch.isValid());
        shot = scratch.filePath(u"Screenshot from 2026-12-17 11-00-00.png"_s);
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        ASSERT_TRUE(image.save(shot, "PNG"));
    }
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
        if (keeper > 0 && !gone(keeper))
            ::kill(pid_t(keeper), SIGTERM);
    }

    // Kadrix starts with its keeper.
    void startChild()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, scratch.filePath(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, scratch.filePath(u"data"_s));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(KADRIX_PASTE_CHILD), {shot, QStringLiteral(KADRIX_KEEPER)});
        ASSERT_TRUE(X11Session::waitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(child.readLine().trimmed(), "started");
        ASSERT_TRUE(X11Session::waitFor([&] { return (keeper = keeperOf(child.processId())) > 0; }, 10000));
    }
    // Kadrix pastes the screenshot while the test's copy is on the clipboard.
    void pasteInChild()
    {
        if (child.state() == QProcess::NotRunning)
            startChild();
        child.write("paste\n");
        ASSERT_TRUE(X11Session::waitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(child.readLine().trimmed(), "pasted");
        ASSERT_EQ(X11Session::paste(u"image/png"_s), fileText(shot));
        keeper = keeperOf(child.processId());
        ASSERT_GT(keeper, 0);
    }
    void killChild()
    {
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(X11Session::waitFor([&] { return child.state() == QProcess::NotRunning; }, 10000));
    }
    // The keeper the child started.
    static qint64 keeperOf(qint64 parent)
    {
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            const QByteArray stat = fileText(u"/proc/%1/stat"_s.arg(pid));
            const qsizetype close = stat.lastIndexOf(')');
            const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
            if (stat.contains("(kadrix-keeper)") && fields.size() > 1 && fields[1].toLongLong() == parent)
                return pid;
        }
        return 0;
    }

    QTemporaryDir scratch;
    QString shot;
    QProcess child;
    qint64 keeper = 0;
};

TEST_F(KeeperKillTest, KilledMidPasteTheUsersCopyComesBack)
{
    X11Session::xclipCopy("copied by the test");
    ASSERT_EQ(X11Session::paste(), "copied by the test");
    pasteInChild();
    killChild();
    EXPECT_TRUE(X11Session::waitFor([] { return X11Session::paste() == "copied by the test"; }, 20000))
        << X11Session::paste().toStdString();
    EXPECT_FALSE(gone(keeper)); // it serves the copy now
    // Until someone copies again: then it leaves.
    X11Session::xclipCopy("copied later");
    EXPECT_TRUE(X11Session::waitFor([&] { return gone(keeper); }, 20000));
    EXPECT_EQ(X11Session::paste(), "copied later");
}

TEST_F(KeeperKillTest, CopyMadeAfterOurWriteIsKept)
{
    X11Session::xclipCopy("copied before");
    pasteInChild();
    X11Session::xclipCopy("copied after");
    ASSERT_EQ(X11Session::paste(), "copied after");
    killChild();
    EXPECT_TRUE(X11Session::waitFor([&] { return gone(keeper); }, 20000));
    EXPECT_EQ(X11Session::paste(), "copied after");
}

// The keeper died (crashed, killed) while Kadrix ran: the next paste sees it through the pipe and
// starts a new one before it touches the clipboard, so a kill right after that paste still gives
// the user's copy back.
class KeeperGoneFirst : public KeeperKillTest, public ::testing::WithParamInterface<std::pair<const char *, int>> {};
TEST_P(KeeperGoneFirst, TheNextPasteStartsANewKeeperAndTheCopyComesBack)
{
    startChild();
    const qint64 first = keeper;
    ::kill(pid_t(first), GetParam().second);
    ASSERT_TRUE(X11Session::waitFor([&] { return gone(first); }, 10000));
    X11Session::xclipCopy("copied by the test");
    ASSERT_EQ(X11Session::paste(), "copied by the test");

    pasteInChild();
    EXPECT_NE(keeper, first);
    killChild();
    EXPECT_TRUE(X11Session::waitFor([] { return X11Session::paste() == "copied by the test"; }, 20000))
        << X11Session::paste().toStdString();
}
INSTANTIATE_TEST_SUITE_P(Signals, KeeperGoneFirst,
                         ::testing::Values(std::pair{"kill", SIGKILL}, std::pair{"term", SIGTERM},
                                           std::pair{"segv", SIGSEGV}),
                         [](const auto &info) { return std::string(info.param.first); });

} // namespace
