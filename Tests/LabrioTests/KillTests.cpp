#include "QtPrinters.h"
#include "ShotEngine.h"
#include "ShotEngineFakes.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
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

// The engine of the test over the kill test's folders, started: it adds back what a killed run
// renamed but did not record.
struct Survivor : ShotEngineFakes
{
    explicit Survivor(const QString &root, bool unmarked = false)
    {
        screenshots.folderList = {root + u"/shots"_s};
        screenshots.refuseMarkers = unmarked;
        engine = std::make_unique<ShotEngine>(services(), prefs, root + u"/data/Labrio"_s, root, clock.now(), [] { return std::nullopt; });
        engine->start();
    }
    std::unique_ptr<ShotEngine> engine;
};

class LabrioKill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(shots()));
        ASSERT_TRUE(QDir().mkpath(dir.path() + u"/incoming"_s));
        ASSERT_TRUE(QDir().mkpath(dir.path() + u"/data/Labrio"_s)); // watched by the child from its start
    }
    QString shots() const { return dir.path() + u"/shots"_s; }
    void makeShots(int count)
    {
        for (int i = 0; i < count; ++i) {
            QImage image(100 + i, 8, QImage::Format_RGB32);
            image.fill(Qt::white);
            ASSERT_TRUE(image.save(dir.path() + u"/incoming/shot-%1.png"_s.arg(i, 3, 10, QChar(u'0'))));
        }
    }
    // One run of the child; whether it was killed (else it handled every shot and ended).
    bool run(const QString &kind, int count, bool unmarked = false)
    {
        QProcess child;
        QStringList arguments{dir.path(), kind, QString::number(count)};
        if (unmarked)
            arguments << u"unmarked"_s;
        child.start(QStringLiteral(LABRIO_RENAME_CHILD), arguments);
        EXPECT_TRUE(child.waitForFinished(90000));
        EXPECT_TRUE(child.exitStatus() == QProcess::CrashExit || child.exitCode() == 0)
            << kind.toStdString() << " " << count << ": exit " << child.exitCode();
        return child.exitStatus() == QProcess::CrashExit;
    }
    // Every shot is somewhere, once, whole: in the folder, or still waiting to arrive.
    QHash<int, QString> everyShot(int count)
    {
        QHash<int, QString> found = widths(shots());
        const QHash<int, QString> waiting = widths(dir.path() + u"/incoming"_s);
        for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
            EXPECT_FALSE(found.contains(it.key()));
            found.insert(it.key(), shots() + u'/' + it.value()); // as if it had arrived
        }
        EXPECT_EQ(found.size(), count);
        return found;
    }
    // Every file with a new name has one undo record, and undoing it gives the shot its own name.
    void everyRenameUndoes(ShotEngine &engine)
    {
        int renamed = 0;
        for (const auto &[width, name] : widths(shots()).asKeyValueRange())
            renamed += !name.startsWith(u"shot-"_s);
        const QList<RenameRecord> history = engine.history();
        EXPECT_EQ(history.size(), renamed);
        QSet<QString> undone;
        for (const RenameRecord &record : history) {
            const int width = QImageReader(record.currentPath()).size().width();
            EXPECT_FALSE(undone.contains(record.newName)) << "two records of " << record.newName.toStdString();
            undone.insert(record.newName);
            ASSERT_TRUE(engine.undo(record.id)) << record.newName.toStdString();
            EXPECT_EQ(record.originalName, u"shot-%1.png"_s.arg(width - 100, 3, 10, QChar(u'0')));
            EXPECT_EQ(QImageReader(shots() + u'/' + record.originalName).size().width(), width);
        }
        for (const auto &[width, name] : widths(shots()).asKeyValueRange())
            EXPECT_TRUE(name.startsWith(u"shot-"_s)) << name.toStdString() << " has no undo record";
    }

    QTemporaryDir dir{QStringLiteral(QUILLO_BINARY_DIR "/labriokill-XXXXXX")};
};

// A burst of 50 screenshots, renamed by runs killed 30 times at random points (right after a mark,
// a move to the new name, the start of a history save, or its end): every file that got a new
// name has an undo record that gives its name back, no shot is lost or doubled.
TEST_F(LabrioKill, ThirtyKillsInABurstOfRenamesLoseNoUndoRecord)
{
    constexpr int shotCount = 50;
    makeShots(shotCount);
    const QStringList kinds{u"renamed"_s, u"marked"_s, u"saving"_s, u"saved"_s};
    QRandomGenerator random(QRandomGenerator::global()->generate());
    QStringList runs;
    int kills = 0;
    for (int attempt = 0; kills < 30 && attempt < 60; ++attempt) {
        const QString kind = kinds.at(random.bounded(kinds.size()));
        const int count = 1 + random.bounded(2);
        runs << kind + u' ' + QString::number(count);
        if (!run(kind, count))
            break; // every shot handled before the kill could come
        ++kills;
    }
    SCOPED_TRACE(runs.join(u", "_s).toStdString());
    EXPECT_GE(kills, 30);
    EXPECT_FALSE(run(u"none"_s, 0)); // the rest of the burst
    everyShot(shotCount);
    Survivor survivor(dir.path());
    everyRenameUndoes(*survivor.engine);
    EXPECT_EQ(everyShot(shotCount).size(), shotCount);
}

// Where the file system keeps no marks, the record is saved before the move: a kill at any point
// of the first rename leaves the file either renamed with its record, or under its own name with
// no record, once the next run has started.
struct UnmarkedCase
{
    const char *kind;
    int count;
};
class LabrioKillUnmarked : public LabrioKill, public ::testing::WithParamInterface<UnmarkedCase> {};
TEST_P(LabrioKillUnmarked, TheRecordComesFirst)
{
    makeShots(3);
    ASSERT_TRUE(run(QString::fromLatin1(GetParam().kind), GetParam().count, true));
    everyShot(3);
    Survivor survivor(dir.path(), true);
    everyRenameUndoes(*survivor.engine);
}
INSTANTIATE_TEST_SUITE_P(Points, LabrioKillUnmarked,
                         ::testing::Values(UnmarkedCase{"saving", 1}, UnmarkedCase{"saved", 1},
                                           UnmarkedCase{"renamed", 1}, UnmarkedCase{"saving", 2},
                                           UnmarkedCase{"saved", 2}),
                         [](const auto &info) { return info.param.kind + std::to_string(info.param.count); });

}
