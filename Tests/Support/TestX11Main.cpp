#include <QApplication>

#include <gtest/gtest.h>

// Test programs on the X server of `make test`; without a display they run offscreen, and their
// tests skip themselves.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
