#include "FileAttributes.h"
#include "QtPrinters.h"
#include "RenameRecord.h"
#include "TrayAppTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::StringLiterals;

// The stand-alone Labrio on a real X server with a tray, over temporary XDG folders: a grab of a
// window with text, saved hidden and then renamed into Pictures/Screenshots under a GNOME name,
// is renamed from its heading, marked and recorded; Ctrl+Z in the panel puts the name back.
namespace {

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    return X11Session::waitFor(condition, ms);
}

class LabrioExecutableTest : public TrayAppTest
{
protected:
    LabrioExecutableTest() : TrayAppTest(u"labrio"_s) {}
    void SetUp() override
    {
        TrayAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(shots());
    }
    void TearDown() override
    {
        TrayAppRun::killAll({&labrio, &taker});
        TrayAppTest::TearDown();
    }

    QString shots() const { return home.filePath(u"Pictures/Screenshots"_s); }
    QString history() const { return home.filePath(u"data/Labrio/history.json"_s); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = TrayAppRun::environment(home);
        env.remove(u"XDG_SCREENSHOTS_DIR"_s);
        return env;
    }
    std::optional<QRect> icon() const { return X11Session::trayIcon(u"labrio"_s, u"Labrio"_s); }
    QList<RenameRecord> records() const
    {
        QFile in(history());
        if (!in.open(QIODevice::ReadOnly))
            return {};
        const auto read = RenameHistory::decode(in.readAll());
        return read ? read->records : QList<RenameRecord>();
    }

    QProcess labrio;
    QProcess taker;
};

TEST_F(LabrioExecutableTest, RenamesANewScreenshotMarksRecordsAndUndoesIt)
{
    labrio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(TrayAppRun::start(labrio, QStringLiteral(LABRIO_EXECUTABLE), environment()));
    // Launching is over, and the folder watched, once the icon has docked.
    ASSERT_TRUE(waitFor([&] { return icon().has_value(); }));

    taker.setProcessEnvironment(environment());
    taker.start(QStringLiteral(LABRIO_SHOT_TAKER), {shots()});
    ASSERT_TRUE(waitFor([&] { return taker.canReadLine() || taker.state() == QProcess::NotRunning; }));
    const QString original = QString::fromLocal8Bit(taker.readLine()).trimmed();
    ASSERT_FALSE(original.isEmpty()) << "the grab was not saved";
    QElapsedTimer sinceSaved;
    sinceSaved.start();

    ASSERT_TRUE(waitFor([&] { return !QFile::exists(shots() + u'/' + original); }));
    const qint64 renamedAfter = sinceSaved.elapsed();
    // Reported, not asserted: on a quiet machine it takes about 1.4 s, and a loaded one may take
    // longer without anything being wrong.
    RecordProperty("renamed_after_ms", int(renamedAfter));
    std::printf("renamed %lld ms after the grab was saved\n", static_cast<long long>(renamedAfter));
    const QStringList files = QDir(shots()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1) << files.join(u", "_s).toStdString();
    const QString renamed = files.constFirst();
    EXPECT_TRUE(renamed.startsWith(u"quarterly-budget-review"_s) || renamed.contains(u"-quarterly-budget-review"_s))
        << renamed.toStdString();
    EXPECT_TRUE(renamed.endsWith(u".png"_s));
    EXPECT_EQ(FileAttributes::attribute(shots() + u'/' + renamed, "user.org.quillo.labrio.original"), original.toUtf8());
    ASSERT_TRUE(waitFor([&] { return records().size() == 1; }));
    EXPECT_EQ(records().constFirst().originalName, original);
    EXPECT_EQ(records().constFirst().newName, renamed);

    // The panel's Undo, by its key.
    ASSERT_TRUE(TrayAppRun::openFromTray(u"labrio"_s, u"Labrio"_s, u"Labrio"_s));
    // Keys reach the panel once it holds the keyboard; Ctrl+Z is the newest row's Undo.
    ASSERT_TRUE(waitFor([] { return X11Session::focusedWindowName() == u"Labrio"_s; }));
    X11Session::run(u"xdotool"_s, {u"key"_s, u"ctrl+z"_s});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(shots() + u'/' + original); }));
    EXPECT_FALSE(QFile::exists(shots() + u'/' + renamed));
    ASSERT_TRUE(waitFor([&] { return !records().isEmpty() && records().constFirst().undone; }));

    ASSERT_TRUE(TrayAppRun::end(labrio, SIGTERM));
    EXPECT_EQ(labrio.exitCode(), 0);
}

// What a killed run and a damaged disk leave: a screenshot renamed and marked but not recorded,
// and a history holding one record that reads and one that does not. labrio records the marked
// file at its start, carries the sound record on, and sets the history file aside whole before it
// saves, never writing over it.
TEST_F(LabrioExecutableTest, RecordsAMarkedFileTheHistoryLacksAndKeepsADamagedHistory)
{
    const QString marked = shots() + u"/harbour-report.png"_s;
    {
        QFile file(marked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n");
    }
    ASSERT_EQ(FileAttributes::setAttribute(marked, "user.org.quillo.labrio.original", "Screenshot from 2026-12-17 09-00-00.png"),
              Screenshots::MarkResult::Marked);
    const QByteArray damaged =
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964F0","folder":"file:\/\/\/nowhere\/","originalName":"a.png","newName":"b.png","date":1,"method":"text","undone":false},)"
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964F1","folder":7,"originalName":"c.png"}])";
    QDir().mkpath(home.filePath(u"data/Labrio"_s));
    {
        QFile file(history());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }

    labrio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(TrayAppRun::start(labrio, QStringLiteral(LABRIO_EXECUTABLE), environment()));
    ASSERT_TRUE(waitFor([&] { return records().size() == 2; }));
    const QStringList aside = QDir(home.filePath(u"data/Labrio"_s)).entryList({u"history.json.damaged-*"_s});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(home.filePath(u"data/Labrio/"_s + aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    const QList<RenameRecord> now = records();
    EXPECT_EQ(now.at(0).newName, u"harbour-report.png"_s);
    EXPECT_EQ(now.at(0).originalName, u"Screenshot from 2026-12-17 09-00-00.png"_s);
    EXPECT_EQ(now.at(1).newName, u"b.png"_s);
    ASSERT_TRUE(TrayAppRun::end(labrio, SIGTERM));
}

} // namespace
