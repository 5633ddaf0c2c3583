#include "QtPrinters.h"
#include "TrayAppTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

class TabuloExecutableTest : public TrayAppTest
{
protected:
    TabuloExecutableTest() : TrayAppTest(QStringLiteral("tabulo")) {}
    void SetUp() override
    {
        TrayAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(desktop());
    }
    void TearDown() override
    {
        TrayAppRun::killAll({&tabulo});
        TrayAppTest::TearDown();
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
        tabulo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ASSERT_TRUE(TrayAppRun::start(tabulo, QStringLiteral(TABULO_EXECUTABLE), TrayAppRun::environment(home)));
    }
    void key(const char *name)
    {
        X11Session::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(name)});
    }

    QProcess tabulo;
};

TEST_F(TabuloExecutableTest, StartsSortsTheFolderAndUndoesIt)
{
    touch(desktop() + QStringLiteral("/photo.png"));
    touch(desktop() + QStringLiteral("/report.pdf"));
    touch(desktop() + QStringLiteral("/song.mp3"));
    start();

    ASSERT_TRUE(TrayAppRun::openFromTray(QStringLiteral("tabulo"), QStringLiteral("Tabulo"), QStringLiteral("Tabulo")));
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

    ASSERT_TRUE(TrayAppRun::end(tabulo, SIGTERM));
    EXPECT_EQ(tabulo.exitCode(), 0);
}

} // namespace
