#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ctime>

// Day keys are local days: every test program pins a zone with daylight-saving changes (Central
// European rules, written out so no zone database is needed), so each passes however it is run.
static void pinTimeZone()
{
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
}

// Test programs that need an event loop or Qt's application object get one; GUI tests bring
// their own main.
int main(int argc, char **argv)
{
    pinTimeZone();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
