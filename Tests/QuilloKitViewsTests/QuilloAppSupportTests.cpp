#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"
#include "QuilloApp.h"
#include "QuilloAppSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(QuilloAppSupportTest, TheHintComesOnceShortlyAfterTheFirstLaunch)
{
    FakeSettingsStore store;
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int shown = 0;
    auto hint = QuilloAppSupport::showMenuBarHintOnFirstLaunch(QuilloApp::quillo(), QStringLiteral("icon"), store,
                                                               scheduler, [&] { ++shown; });
    scheduler.advance(0.5);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(store.contains(QuilloAppSupport::didShowWelcomeKey));
    scheduler.advance(0.1);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(store.boolValue(QuilloAppSupport::didShowWelcomeKey));

    auto again = QuilloAppSupport::showMenuBarHintOnFirstLaunch(QuilloApp::quillo(), QStringLiteral("icon"), store,
                                                                scheduler, [&] { ++shown; });
    scheduler.advance(5);
    EXPECT_EQ(shown, 1);
}

TEST(QuilloAppSupportTest, QuittingBeforeTheHintShowsItNextTime)
{
    FakeSettingsStore store;
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int shown = 0;
    {
        auto hint = QuilloAppSupport::showMenuBarHintOnFirstLaunch(QuilloApp::quillo(), QStringLiteral("icon"), store,
                                                                   scheduler, [&] { ++shown; });
        scheduler.advance(0.3);
    } // the application quit
    EXPECT_FALSE(store.contains(QuilloAppSupport::didShowWelcomeKey));
    auto next = QuilloAppSupport::showMenuBarHintOnFirstLaunch(QuilloApp::quillo(), QStringLiteral("icon"), store,
                                                               scheduler, [&] { ++shown; });
    scheduler.advance(1);
    EXPECT_EQ(shown, 1);
}

TEST(QuilloAppSupportTest, Texts)
{
    EXPECT_EQ(QuilloAppSupport::hintTitle(QuilloApp::quillo()), QStringLiteral("Quillo is in your system tray"));
    EXPECT_EQ(QuilloAppSupport::hintText(QuilloApp::quillo(), QStringLiteral("Quillo leaf-and-bar icon")),
              QStringLiteral("Click the Quillo leaf-and-bar icon in your system tray. Quillo has no main window."));
}

} // namespace
