#include <QApplication>

#include <gtest/gtest.h>

// Test programs that draw (fonts, pictures, Quick windows) run on the offscreen platform with the
// software renderer, so they need no display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
