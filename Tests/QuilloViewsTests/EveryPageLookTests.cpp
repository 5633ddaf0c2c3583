#include "QtPrinters.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every page the screenshot programs draw, light and dark, passes PageLook's checks: each
// program fails and prints a "look:" line for any text below its contrast, any control whose
// states hardly differ, any scroll bar that hardly shows and any control in Qt's bare style.
class EveryPageLookTest : public ::testing::TestWithParam<const char *>
{
};

// Runs the program with `scale` as the screen's scale; the "look:" lines it prints, then its
// exit code's complaint when it failed otherwise.
QStringList faultsOf(const char *path, const QByteArray &scale)
{
    QTemporaryDir out;
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    program.setProcessEnvironment(environment);
    program.start(QString::fromLocal8Bit(path), {out.path()});
    if (!program.waitForStarted() || !program.waitForFinished(10 * 60 * 1000))
        return {QStringLiteral("did not run to its end")};
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QStringList faults;
    for (const QString &line : errors.split(u'\n')) {
        if (line.startsWith(u"look: "))
            faults << line;
    }
    if (faults.isEmpty() && program.exitCode() != 0)
        faults << QStringLiteral("exit code %1: %2").arg(program.exitCode()).arg(errors);
    return faults;
}

TEST_P(EveryPageLookTest, ReadsInBothSchemes)
{
    const QStringList faults = faultsOf(GetParam(), "1");
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Drawn for a screen at twice the scale, the picture has twice the pixels of the page's units;
// every check still reads each item where it is drawn.
TEST_P(EveryPageLookTest, ReadsOnAScreenAtTwiceTheScale)
{
    const QStringList faults = faultsOf(GetParam(), "2");
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryPageLookTest, ::testing::Values(QUILLO_SCREENSHOT_PROGRAMS),
                         [](const auto &info) {
                             std::string name = info.param;
                             name = name.substr(name.rfind('/') + 1);
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
