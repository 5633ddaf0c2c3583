#include "FileAttributes.h"
#include "QtPrinters.h"
#include "RenameRecord.h"
#include "X11Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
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

QString run(const QString &program, const QStringList &arguments)
{
    return QString::fromLocal8Bit(X11Session::run(program, arguments));
}

class LabrioExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(u"trayer"_s).isEmpty()
            || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            GTEST_SKIP() << "needs the X server of make test, trayer and xdotool";
        X11Session::startTray(tray);
        ASSERT_TRUE(tray.waitForStarted(10000));
        // The first-launch hint was seen before: it would take the keyboard.
        QDir().mkpath(home.filePath(u"config/quillo"_s));
        QFile saved(home.filePath(u"config/quillo/org.quillo.labrio.app.json"_s));
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        saved.write(R"({"didShowWelcome": true})");
        saved.close();
        QDir().mkpath(shots());
    }
    void TearDown() override
    {
        for (QProcess *process : {&labrio, &taker, &tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QString shots() const { return home.filePath(u"Pictures/Screenshots"_s); }
    QString history() const { return home.filePath(u"data/Labrio/history.json"_s); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        env.insert(u"QUILLO_REDUCE_MOTION"_s, u"1"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.remove(u"XDG_SCREENSHOTS_DIR"_s);
        return env;
    }
    std::optional<QRect> icon() const { return X11Session::trayIcon(u"labrio"_s, u"Labrio"_s); }
    bool panelShown() const { return X11Session::windowShown(u"Labrio"_s); }
    QList<RenameRecord> records() const
    {
        QFile in(history());
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return RenameHistory::decode(in.readAll()).value_or(QList<RenameRecord>());
    }

    QTemporaryDir home{QStringLiteral(QUILLO_BINARY_DIR "/labrio-app-XXXXXX")};
    QProcess tray;
    QProcess labrio;
    QProcess taker;
};

TEST_F(LabrioExecutableTest, RenamesANewScreenshotMarksRecordsAndUndoesIt)
{
    labrio.setProcessEnvironment(environment());
    labrio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    labrio.start(QStringLiteral(LABRIO_EXECUTABLE), {});
    ASSERT_TRUE(labrio.waitForStarted(10000));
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
    ASSERT_TRUE(waitFor([&] {
        const std::optional<QRect> docked = icon();
        if (!docked)
            return false;
        run(u"xdotool"_s, {u"mousemove"_s, QString::number(docked->center().x()), QString::number(docked->center().y()),
                           u"click"_s, u"1"_s});
        return waitFor([&] { return panelShown(); }, 2000);
    }));
    // Keys reach the panel once it holds the keyboard; Ctrl+Z is the newest row's Undo.
    ASSERT_TRUE(waitFor([] { return X11Session::focusedWindowName() == u"Labrio"_s; }));
    run(u"xdotool"_s, {u"key"_s, u"ctrl+z"_s});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(shots() + u'/' + original); }));
    EXPECT_FALSE(QFile::exists(shots() + u'/' + renamed));
    ASSERT_TRUE(waitFor([&] { return !records().isEmpty() && records().constFirst().undone; }));

    ::kill(static_cast<pid_t>(labrio.processId()), SIGTERM);
    ASSERT_TRUE(labrio.waitForFinished(15000));
    EXPECT_EQ(labrio.exitCode(), 0);
}

} // namespace
