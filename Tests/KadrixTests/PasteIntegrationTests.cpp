// Kadrix on a real X server with the real services: a screenshot written into the watched folder
// is indexed; the shortcut, typed with xdotool, pastes it into a window of another program; the
// clipboard is read back with xclip. There is no window manager on the server of `make test`, so
// the test says which window is active, as one would.
#include "KadrixEngine.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "QtPrinters.h"
#include "SettingsStore.h"
#include "X11Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A window of another program that reports what a paste into it read.
class Target
{
public:
    explicit Target(const QString &name)
    {
        m_process.start(QStringLiteral(QUILLO_KADRIX_PASTE_TARGET), {name});
        X11Session::waitFor([this] { return readLines(), m_window != 0; }, 10000);
    }
    ~Target()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    unsigned long window() const { return m_window; }
    // The lines printed so far.
    QStringList lines()
    {
        readLines();
        return m_lines;
    }
    std::optional<QString> waitForLine(int ms = 5000)
    {
        X11Session::waitFor([this] { return !lines().isEmpty(); }, ms);
        return m_lines.isEmpty() ? std::nullopt : std::optional<QString>(m_lines.first());
    }

private:
    void readLines()
    {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(u"window "_s))
                m_window = line.mid(7).toULong();
            else
                m_lines << line;
        }
    }
    QProcess m_process;
    unsigned long m_window = 0;
    QStringList m_lines;
};

class KadrixPasteTest : public ::testing::Test
{
protected:
    static constexpr double restoreDelay = 3.0; // room for xclip to read our write on a busy machine

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty()
            || QStandardPaths::findExecutable(u"xclip"_s).isEmpty())
            GTEST_SKIP() << "needs the X server of make test, xdotool and xclip";
        ASSERT_TRUE(scratch.isValid());
        shots = scratch.filePath(u"Pictures/Screenshots"_s);
        QDir().mkpath(shots);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(u"config"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(u"data"_s)));
        windows = std::make_unique<X11Session::Windows>();
        // The screenshot folders are read when the platform is made.
        makePlatform()->openSettings(u"org.quillo.screenshots"_s)->setValue(u"Folders"_s, QJsonArray{shots});
        platform = makePlatform();
        settings = platform->openSettings(u"org.quillo.kadrix.test"_s);
        engine = std::make_unique<KadrixEngine>(*platform, *settings, restoreDelay, QStringLiteral(KADRIX_KEEPER));
        engine->start();
        ASSERT_TRUE(engine->paster()->accessibilityGranted());
        ASSERT_EQ(engine->hotKeys()->registeredCount(), 10);
    }
    void TearDown() override
    {
        engine.reset();
        settings.reset();
        platform.reset();
        windows.reset();
    }

    // A screenshot as GNOME saves it; true once the store has it.
    bool takeScreenshot(const QString &name, QColor color)
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(color);
        const QString hidden = QDir(shots).filePath(u".tmp-"_s + name);
        image.save(hidden, "PNG");
        QFile::rename(hidden, QDir(shots).filePath(name));
        const int before = engine->store()->count();
        return X11Session::waitFor([&] { return engine->store()->count() == before + 1; }, 10000);
    }
    QByteArray bytesOf(const QString &name) const
    {
        QFile file(QDir(shots).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void activate(const Target &target)
    {
        windows->activate(xcb_window_t(target.window()));
        X11Session::run(u"xdotool"_s, {u"windowfocus"_s, u"--sync"_s, QString::number(target.window())});
        serve(300);
    }
    void copy(const QString &text)
    {
        X11Session::xclipCopy(text.toUtf8());
        serve(300);
    }
    void press(const QString &keys) { X11Session::run(u"xdotool"_s, {u"key"_s, keys}); }
    static void serve(int ms)
    {
        X11Session::waitFor([] { return false; }, ms);
    }

    QTemporaryDir scratch;
    QString shots;
    std::unique_ptr<X11Session::Windows> windows;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<KadrixEngine> engine;
};

TEST_F(KadrixPasteTest, ShortcutPastesThePictureThenTheCopyComesBack)
{
    const QString name = u"Screenshot from 2026-12-17 10-00-00.png"_s;
    ASSERT_TRUE(takeScreenshot(name, Qt::darkCyan));
    Target target(u"plainpad"_s);
    activate(target);
    copy(u"copied by the test"_s);

    press(u"ctrl+super+v"_s);
    const std::optional<QString> line = target.waitForLine();
    ASSERT_TRUE(line.has_value());
    ASSERT_TRUE(line->startsWith(u"png "_s)) << line->toStdString();
    EXPECT_EQ(QByteArray::fromBase64(line->mid(4).toLatin1()), bytesOf(name));
    // Still ours within the restore delay, then the user's copy again.
    EXPECT_EQ(X11Session::paste(u"image/png"_s), bytesOf(name));
    EXPECT_TRUE(X11Session::waitFor([] { return X11Session::paste() == "copied by the test"; }, int(restoreDelay * 1000) + 5000));
}

TEST_F(KadrixPasteTest, TerminalGetsTheEscapedPathWithItsOwnPasteKey)
{
    const QString name = u"Screenshot from 2026-12-17 10-00-01.png"_s;
    ASSERT_TRUE(takeScreenshot(name, Qt::darkGreen));
    Target terminal(u"xterm"_s);
    activate(terminal);
    copy(u"copied before"_s);

    press(u"ctrl+super+v"_s);
    const std::optional<QString> line = terminal.waitForLine();
    ASSERT_TRUE(line.has_value());
    // The target reads text on Ctrl+Shift+V only: the terminal's own paste key was typed.
    ASSERT_TRUE(line->startsWith(u"text "_s)) << line->toStdString();
    const QString pasted = QUrl::fromPercentEncoding(line->mid(5).toLatin1());
    EXPECT_EQ(pasted, Paster::shellEscaped(QDir(shots).filePath(name)));
    EXPECT_TRUE(pasted.contains(u"Screenshot\\ from\\ 2026-12-17\\ 10-00-01.png"_s)) << pasted.toStdString();
    EXPECT_TRUE(X11Session::waitFor([] { return X11Session::paste() == "copied before"; }, int(restoreDelay * 1000) + 5000));
}

TEST_F(KadrixPasteTest, DigitBeyondTheListDoesNothing)
{
    ASSERT_TRUE(takeScreenshot(u"Screenshot from 2026-12-17 10-00-02.png"_s, Qt::red));
    ASSERT_TRUE(takeScreenshot(u"Screenshot from 2026-12-17 10-00-03.png"_s, Qt::blue));
    Target target(u"plainpad"_s);
    activate(target);
    copy(u"left alone"_s);
    press(u"ctrl+super+3"_s);
    serve(1500);
    EXPECT_TRUE(target.lines().isEmpty()) << target.lines().join(u", "_s).toStdString();
    EXPECT_EQ(X11Session::paste(), "left alone");
    // The second newest is the digit 2.
    press(u"ctrl+super+2"_s);
    const std::optional<QString> line = target.waitForLine();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(QByteArray::fromBase64(line->mid(4).toLatin1()), bytesOf(u"Screenshot from 2026-12-17 10-00-02.png"_s));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the tests skip themselves
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
