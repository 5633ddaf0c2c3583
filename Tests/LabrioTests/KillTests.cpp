#include "FakeClock.h"
#include "FakeFolderWatcher.h"
#include "FakeScheduler.h"
#include "FakeScreenshots.h"
#include "FakeSettingsStore.h"
#include "FakeTextRecognizer.h"
#include "FakeWorkspace.h"
#include "QtPrinters.h"
#include "ShotEngine.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every picture's width, by file name: each shot was drawn with a width of its own.
QHash<int, QString> widths(const QString &folder)
{
    QHash<int, QString> out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const int width = QImageReader(folder + u'/' + name).size().width();
        EXPECT_FALSE(out.contains(width)) << "two files hold shot " << width;
        out.insert(width, name);
    }
    return out;
}

// A rename run killed right after one of its renames loses no screenshot and leaves a history
// whose every rename can be undone.
TEST(LabrioKill, ARunKilledMidRenameLosesNothingAndItsRenamesUndo)
{
    constexpr int shotCount = 60;
    constexpr int killAfter = 25;
    QTemporaryDir dir(QStringLiteral(QUILLO_BINARY_DIR "/labriokill-XXXXXX"));
    const QString shots = dir.path() + u"/shots"_s;
    ASSERT_TRUE(QDir().mkpath(shots));
    ASSERT_TRUE(QDir().mkpath(dir.path() + u"/incoming"_s));
    for (int i = 0; i < shotCount; ++i) {
        QImage image(100 + i, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(dir.path() + u"/incoming/shot-%1.png"_s.arg(i, 3, 10, QChar(u'0'))));
    }

    QProcess child;
    child.start(QStringLiteral(LABRIO_RENAME_CHILD), {dir.path(), QString::number(killAfter)});
    ASSERT_TRUE(child.waitForFinished(90000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the renames ended before the kill; exit " << child.exitCode();

    // Every shot is somewhere, once, whole: in the folder, or still waiting to arrive.
    QHash<int, QString> found = widths(shots);
    const QHash<int, QString> waiting = widths(dir.path() + u"/incoming"_s);
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        EXPECT_FALSE(found.contains(it.key()));
        found.insert(it.key(), it.value());
    }
    EXPECT_EQ(found.size(), shotCount);
    int renamed = 0;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        renamed += it.value().startsWith(u"harbour-report"_s);
    EXPECT_GE(renamed, killAfter) << QStringList(found.values()).join(u", "_s).toStdString();

    // The history is whole, and undoing each of its renames brings the earlier names back.
    FakeClock clock;
    FakeScheduler scheduler(clock);
    FakeFolderWatcher watcher;
    FakeScreenshots screenshots;
    screenshots.folderList = {shots};
    FakeTextRecognizer recognizer;
    FakeWorkspace workspace;
    FakeSettingsStore prefs;
    ShotEngine engine(ShotEngine::Services{screenshots, watcher, scheduler, clock, recognizer, workspace}, prefs,
                      dir.path() + u"/data/Labrio"_s, dir.path(), clock.now(), [] { return std::nullopt; });
    const QList<RenameRecord> history = engine.history();
    ASSERT_GE(history.size(), killAfter - 1); // the last rename may have come just before its record
    for (const RenameRecord &record : history) {
        const int width = QImageReader(record.currentPath()).size().width();
        ASSERT_TRUE(engine.undo(record.id)) << record.newName.toStdString();
        EXPECT_EQ(QImageReader(shots + u'/' + record.originalName).size().width(), width);
        EXPECT_EQ(record.originalName, u"shot-%1.png"_s.arg(width - 100, 3, 10, QChar(u'0')));
    }
    EXPECT_EQ(widths(shots).size() + waiting.size(), shotCount);
}

}
