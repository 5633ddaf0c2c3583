#include <QCoreApplication>

#include <gtest/gtest.h>

// Test programs that need an event loop or Qt's application object get one; GUI tests bring
// their own main.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
