/*
 * Follows the one-time tray hint from launch to display, on a fake clock. A launch schedules the
 * hint and returns a handle; the stored flag is written when the hint shows, not when it is
 * scheduled. One store serves all launches of a test, so a second launch sees what the first left
 * behind.
 */
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"
#include "QuilloApp.h"
#include "QuilloAppSupport.h"

#include <gtest/gtest.h>

namespace {

// The app's settings, its clock, and the number of times the hint showed.
class QuilloAppSupportTest : public ::testing::Test
{
protected:
    // What the app does at its start.
    ScheduledCall launch()
    {
        return QuilloAppSupport::showMenuBarHintOnFirstLaunch(QuilloApp::quillo(), QStringLiteral("icon"), store, scheduler,
                                                              [this] { ++shown; });
    }

    FakeSettingsStore store;
    FakeClock clock;
    // Built from the clock, which therefore has to be declared above it: members are initialised
    // in the order of their declaration.
    FakeScheduler scheduler{clock};
    int shown = 0;
};

TEST_F(QuilloAppSupportTest, TheHintComesOnceShortlyAfterTheFirstLaunch)
{
    auto hint = launch();
    scheduler.advance(0.5);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(store.contains(QuilloAppSupport::didShowWelcomeKey));
    // Now 0.6 seconds after the launch: the hint is due later than 0.5 and by 0.6.
    scheduler.advance(0.1);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(store.boolValue(QuilloAppSupport::didShowWelcomeKey));

    auto again = launch();
    scheduler.advance(5);
    EXPECT_EQ(shown, 1);
}

TEST_F(QuilloAppSupportTest, QuittingBeforeTheHintShowsItNextTime)
{
    {
        auto hint = launch();
        // Too early for the hint. Leaving the block destroys the handle, which cancels the call;
        // otherwise the later advance would show two hints.
        scheduler.advance(0.3);
    } // the application quit
    EXPECT_FALSE(store.contains(QuilloAppSupport::didShowWelcomeKey));
    auto next = launch();
    scheduler.advance(1);
    EXPECT_EQ(shown, 1);
}

TEST_F(QuilloAppSupportTest, Texts)
{
    EXPECT_EQ(QuilloAppSupport::hintTitle(QuilloApp::quillo()), QStringLiteral("Quillo is in your system tray"));
    EXPECT_EQ(QuilloAppSupport::hintText(QuilloApp::quillo(), QStringLiteral("Quillo leaf-and-bar icon")),
              QStringLiteral("Click the Quillo leaf-and-bar icon in your system tray. Quillo has no main window."));
}

} // namespace
