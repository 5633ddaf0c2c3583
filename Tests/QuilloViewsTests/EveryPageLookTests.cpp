#include "QtPrinters.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every page the screenshot programs draw, light and dark, passes PageLook's checks: each
// program fails and prints a "look:" line for any text below its contrast, any control whose
// states hardly differ, any scroll bar that hardly shows and any control in Qt's bare style.
class EveryPageLookTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(EveryPageLookTest, ReadsInBothSchemes)
{
    QTemporaryDir out;
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QString::fromLocal8Bit(GetParam()), {out.path()});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(program.waitForFinished(10 * 60 * 1000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QStringList faults;
    for (const QString &line : errors.split(u'\n')) {
        if (line.startsWith(u"look: "))
            faults << line;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryPageLookTest, ::testing::Values(QUILLO_SCREENSHOT_PROGRAMS),
                         [](const auto &info) {
                             std::string name = info.param;
                             name = name.substr(name.rfind('/') + 1);
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
