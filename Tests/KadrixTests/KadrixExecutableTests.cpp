// The stand-alone kadrix on a real X server, as a user runs it: a screenshot saved into the
// watched folder is indexed and pasted with Ctrl+Super+V into another program's window, and the
// user's copy comes back.
#include "PasteTarget.h"
#include "QtPrinters.h"
#include "TrayAppRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class KadrixExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TrayAppRun::canRun({u"xdotool"_s, u"xclip"_s}))
            GTEST_SKIP() << "needs the X server of make test, xdotool and xclip";
        shots = home.filePath(u"Pictures/Screenshots"_s);
        QDir().mkpath(shots);
        QDir().mkpath(home.filePath(u"config/quillo"_s));
        write(home.filePath(u"config/quillo/org.quillo.screenshots.json"_s),
              QJsonDocument(QJsonObject{{u"Folders"_s, QJsonArray{shots}}}).toJson());
        ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.kadrix.app.json"_s));
        windows = std::make_unique<X11Session::Windows>();
    }
    void TearDown() override
    {
        stop(SIGKILL);
        windows.reset();
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString history() const { return home.filePath(u"data/Kadrix/history.json"_s); }
    int historyCount() const
    {
        QFile file(history());
        return file.open(QIODevice::ReadOnly) ? int(QJsonDocument::fromJson(file.readAll()).array().size()) : -1;
    }
    void start()
    {
        kadrix.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(TrayAppRun::start(kadrix, QStringLiteral(KADRIX_EXECUTABLE), TrayAppRun::environment(home)));
    }
    void stop(int signal)
    {
        if (kadrix.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(kadrix.processId()), signal);
        X11Session::waitFor([this] { return kadrix.state() == QProcess::NotRunning; }, 10000);
    }
    // A screenshot as GNOME saves it, once the running kadrix has it in its history.
    QByteArray takeScreenshot(const QString &name, QColor color)
    {
        const int before = std::max(0, historyCount());
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(color);
        const QString hidden = QDir(shots).filePath(u".tmp.png"_s);
        image.save(hidden, "PNG");
        QFile::rename(hidden, QDir(shots).filePath(name));
        // A program just started may not watch the folder yet: the name is given again (a new
        // folder event) until the history has the shot.
        EXPECT_TRUE(X11Session::waitFor([&] {
            if (X11Session::waitFor([&] { return historyCount() == before + 1; }, 1500))
                return true;
            QFile::rename(QDir(shots).filePath(name), hidden);
            QFile::rename(hidden, QDir(shots).filePath(name));
            return false;
        }, 20000)) << "not indexed";
        QFile file(QDir(shots).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Presses the shortcut until the running kadrix holds it (it takes it once started).
    std::optional<QString> pasteInto(PasteTarget &target)
    {
        std::optional<QString> line;
        X11Session::waitFor([&] {
            X11Session::press(u"ctrl+super+v"_s);
            line = target.takeLine(u"png "_s, 1500);
            return line.has_value();
        }, 20000);
        return line;
    }

    QTemporaryDir home;
    QString shots;
    QProcess kadrix;
    std::unique_ptr<X11Session::Windows> windows;
};

TEST_F(KadrixExecutableTest, PastesANewScreenshotAndPutsTheCopyBack)
{
    start();
    const QByteArray png = takeScreenshot(u"Screenshot from 2026-12-17 11-00-00.png"_s, Qt::darkMagenta);
    PasteTarget target(u"plainpad"_s);
    windows->focus(xcb_window_t(target.window()));
    X11Session::xclipCopy("the user's copy");

    const std::optional<QString> line = pasteInto(target);
    ASSERT_TRUE(line.has_value()) << "no paste arrived";
    EXPECT_EQ(QByteArray::fromBase64(line->mid(4).toLatin1()), png);
    EXPECT_TRUE(X11Session::waitFor([] { return X11Session::paste() == "the user's copy"; }, 10000));
}

} // namespace
