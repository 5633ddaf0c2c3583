// Kadrix on a real X server with the real services: a screenshot written into the watched folder
// is indexed; the shortcut, typed with xdotool, pastes it into a window of another program; the
// clipboard is read back with xclip. There is no window manager on the server of `make test`, so
// the test says which window is active, as one would.
#include "KadrixEngine.h"
#include "PasteTarget.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "QtPrinters.h"
#include "SettingsStore.h"
#include "TrayAppRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class KadrixPasteTest : public ::testing::Test
{
protected:
    static constexpr double restoreDelay = 3.0; // room for xclip to read our write on a busy machine

    void SetUp() override
    {
        if (!TrayAppRun::canRun({u"xdotool"_s, u"xclip"_s}))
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
    void activate(const PasteTarget &target)
    {
        windows->focus(xcb_window_t(target.window()));
        X11Session::idle(300);
    }
    void copy(const QString &text)
    {
        X11Session::xclipCopy(text.toUtf8());
        X11Session::idle(300);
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
    PasteTarget target(u"plainpad"_s);
    activate(target);
    copy(u"copied by the test"_s);

    X11Session::press(u"ctrl+super+v"_s);
    const std::optional<QString> line = target.takeLine();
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
    PasteTarget terminal(u"xterm"_s);
    activate(terminal);
    copy(u"copied before"_s);

    X11Session::press(u"ctrl+super+v"_s);
    const std::optional<QString> line = terminal.takeLine();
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
    PasteTarget target(u"plainpad"_s);
    activate(target);
    copy(u"left alone"_s);
    X11Session::press(u"ctrl+super+3"_s);
    X11Session::idle(1500);
    EXPECT_TRUE(target.lines().isEmpty()) << target.lines().join(u", "_s).toStdString();
    EXPECT_EQ(X11Session::paste(), "left alone");
    // The second newest is the digit 2.
    X11Session::press(u"ctrl+super+2"_s);
    const std::optional<QString> line = target.takeLine();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(QByteArray::fromBase64(line->mid(4).toLatin1()), bytesOf(u"Screenshot from 2026-12-17 10-00-02.png"_s));
}

} // namespace
