#include "QtPrinters.h"
#include "TrayAppTest.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The stand-alone Parlio on a real X server with a tray, over temporary XDG folders: the icon
// docks, a click opens the panel, a second copy gives way to the first, and SIGTERM ends it
// cleanly.
namespace {

class ParlioExecutableTest : public TrayAppTest
{
protected:
    ParlioExecutableTest() : TrayAppTest(u"parlio"_s) {}
    void TearDown() override
    {
        TrayAppRun::killAll({&parlio, &second});
        TrayAppTest::TearDown();
    }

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
