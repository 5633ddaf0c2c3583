#pragma once

#include "TrayAppRun.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test of a stand-alone app on the X server of the test session, driven with xdotool, with trayer
// along the top for it to dock into: a temporary home in the build folder ("<app>-app-XXXXXX")
// holding the app's settings ("org.quillo.<app>.app.json", the first-launch hint seen). A test
// that adds to SetUp returns when IsSkipped() or HasFatalFailure(); its TearDown kills its own
// programs, then calls this one, which ends the tray.
class TrayAppTest : public ::testing::Test
{
protected:
    explicit TrayAppTest(const QString &app)
        : home(QStringLiteral(QUILLO_BINARY_DIR "/") + app + QStringLiteral("-app-XXXXXX")), m_app(app)
    {
    }

    void SetUp() override
    {
        if (!TrayAppRun::canRun({QStringLiteral("trayer"), QStringLiteral("xdotool")}))
            GTEST_SKIP() << "needs the X server of make test, trayer and xdotool";
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
        ASSERT_TRUE(TrayAppRun::writeSettings(home, QStringLiteral("org.quillo.%1.app.json").arg(m_app)));
    }
    void TearDown() override { TrayAppRun::killAll({&tray}); }

    QTemporaryDir home;
    QProcess tray;

private:
    QString m_app;
};
