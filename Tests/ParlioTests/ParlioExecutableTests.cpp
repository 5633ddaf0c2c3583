#include "QtPrinters.h"
#include "TrayAppRun.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The stand-alone Parlio on a real X server with a tray, over temporary XDG folders: the icon
// docks, a click opens the panel, a second copy gives way to the first, and SIGTERM ends it
// cleanly.
namespace {

class ParlioExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TrayAppRun::canRun({u"trayer"_s, u"xdotool"_s}))
            GTEST_SKIP() << "needs the X server of make test, trayer and xdotool";
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
        ASSERT_TRUE(TrayAppRun::writeSettings(home, u"org.quillo.parlio.app.json"_s));
    }
    void TearDown() override { TrayAppRun::killAll({&parlio, &second, &tray}); }

    QTemporaryDir home{QStringLiteral(QUILLO_BINARY_DIR "/parlio-app-XXXXXX")};
    QProcess tray;
    QProcess parlio;
    QProcess second;
};

TEST_F(ParlioExecutableTest, DocksOpensItsPanelStaysOneCopyAndEndsOnSigterm)
{
    ASSERT_TRUE(TrayAppRun::start(parlio, QStringLiteral(PARLIO_EXECUTABLE), TrayAppRun::environment(home)));
    ASSERT_TRUE(X11Session::waitFor([] { return X11Session::trayIcon(u"parlio"_s, u"Parlio"_s).has_value(); }, 30000));

    TrayAppRun::start(second, QStringLiteral(PARLIO_EXECUTABLE), TrayAppRun::environment(home));
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(parlio.state(), QProcess::Running);

    ASSERT_TRUE(TrayAppRun::openFromTray(u"parlio"_s, u"Parlio"_s, u"Parlio"_s));

    ASSERT_TRUE(TrayAppRun::end(parlio, SIGTERM));
    EXPECT_EQ(parlio.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(parlio.exitCode(), 0);
}

} // namespace
