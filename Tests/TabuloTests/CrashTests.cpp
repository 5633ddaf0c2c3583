#include "TabuloTestFolder.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class CrashTest : public TabuloTestFolder {};

// A clean killed half way must lose nothing, and its journal must undo what it did.
TEST_F(CrashTest, ACleanKilledMidwayLosesNothingAndUndoesFully)
{
    constexpr int fileCount = 2000;
    QTemporaryDir dir;
    const QByteArray child = QFile::encodeName(dir.path());
    const QByteArray desktopPath = child + "/home/Desktop";
    QList<QByteArray> names;
    for (int i = 0; i < fileCount; ++i) {
        names << "file-" + QByteArray::number(i) + (i % 2 ? ".txt" : ".png");
        write(desktopPath + '/' + names.last(), "content of " + names.last());
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, dir.path() + u"/home"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, dir.path() + u"/config"_s);
    environment.insert(u"XDG_DATA_HOME"_s, dir.path() + u"/data"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TABULO_CLEAN_CHILD), {dir.path(), QString::number(fileCount / 3)});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitStatus(), QProcess::CrashExit) << "the clean ended before it was killed";

    // Every file is in exactly one place, whole.
    int sorted = 0;
    for (const QByteArray &name : std::as_const(names)) {
        const QByteArray folder = name.endsWith(".txt") ? "/Documents/" : "/Images/";
        const bool atHome = exists(desktopPath + '/' + name);
        const bool away = exists(desktopPath + folder + name);
        ASSERT_NE(atHome, away) << name.constData();
        EXPECT_EQ(read(desktopPath + (away ? folder : "/") + name), "content of " + name);
        sorted += away;
    }
    EXPECT_GE(sorted, fileCount / 3);
    EXPECT_LT(sorted, fileCount);
    const QString support = dir.path() + u"/data/Tabulo"_s;
    EXPECT_TRUE(QFile::exists(support + u"/last-clean.journal"_s));

    // The next start turns the journal into the record, and undo restores every moved file.
    RuleStore childRules(support, platform.paths());
    DesktopCleaner cleaner(childRules, dir.path() + u"/home/Desktop"_s, defaults, support, platform, QStringList{});
    ASSERT_TRUE(cleaner.lastClean());
    EXPECT_EQ(cleaner.lastClean()->moves.size(), sorted);
    EXPECT_FALSE(QFile::exists(support + u"/last-clean.journal"_s));
    EXPECT_TRUE(QFile::exists(support + u"/last-clean.json"_s));
    cleaner.undo();
    EXPECT_EQ(cleaner.status(), DesktopCleaner::Status::undone(sorted, 0));
    for (const QByteArray &name : std::as_const(names))
        ASSERT_EQ(read(desktopPath + '/' + name), "content of " + name) << name.constData();
    EXPECT_FALSE(exists(desktopPath + "/Documents"));
    EXPECT_FALSE(exists(desktopPath + "/Images"));
    EXPECT_FALSE(cleaner.lastClean());
}

} // namespace
