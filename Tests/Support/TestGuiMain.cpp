#include <QApplication>

#include <gtest/gtest.h>

#include <ctime>

// Day keys are local days: every test program pins a zone with daylight-saving changes (Central
// European rules, written out so no zone database is needed), so each passes however it is run.
static void pinTimeZone()
{
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
}

// Test programs that draw (fonts, pictures, Quick windows) run on the offscreen platform with the
// software renderer, so they need no display.
int main(int argc, char **argv)
{
    pinTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
