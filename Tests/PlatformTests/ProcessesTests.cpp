/*
 * Runs real programs, mostly small shell scripts, to check two ways of using them. The first waits
 * for the program and returns its status, output, error text and whether time ran out. The second
 * starts a program and returns an object that feeds its input while the event loop runs, so those
 * tests serve events as they wait. Scripts report their process id through a file, which lets a
 * test look the process up in /proc or signal it from outside.
 */
#include "EventWait.h"
#include "Processes.h"
#include "QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The second "sh" becomes $0 of the script, so args start at $1. Without it the first argument
// would be swallowed as the script's name. The timeout is in seconds.
ScriptResult sh(const QString &script, const QStringList &args = {}, const QByteArray &input = {}, double timeout = 30)
{
    PosixProcesses processes;
    return processes.run(u"sh"_s, QStringList{u"-c"_s, script, u"sh"_s} + args, input, timeout);
}

} // namespace

struct RunCase
{
    const char *name;
    QString script;
    QStringList args;
    ScriptResult expected;
};
class ProcessesTable : public ::testing::TestWithParam<RunCase>
{
};
TEST_P(ProcessesTable, RunsWithArgumentsAndTrimsTheEnds)
{
    EXPECT_EQ(sh(GetParam().script, GetParam().args), GetParam().expected);
}
// Output loses its trailing line breaks but keeps spaces, while error text is trimmed at both
// ends. printf repeats its format for each argument, so five arguments give five bars, the last
// one closing the empty argument. Byte \377 can never occur in UTF-8 and turns into U+FFFD. A
// program ended by a signal reports the bare signal number, not the shell's 128 plus that number.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessesTable,
    ::testing::Values(RunCase{"silent", u"true"_s, {}, {0, {}, {}, false}},
                      RunCase{"output_loses_line_breaks_keeps_spaces", uR"(printf 'a b  \n\n')"_s, {}, {0, u"a b  "_s, {}, false}},
                      RunCase{"error_loses_spaces", uR"(printf '  oops \n' >&2; exit 3)"_s, {}, {3, {}, u"oops"_s, false}},
                      RunCase{"arguments_arrive_unchanged", uR"(printf '%s|' "$@")"_s,
                              {u"two words"_s, u"\"quoted\" 'x'"_s, u"line\nbreak"_s, u"Caf\u00e9 $(rm)"_s, {}},
                              {0, u"two words|\"quoted\" 'x'|line\nbreak|Caf\u00e9 $(rm)||"_s, {}, false}},
                      RunCase{"invalid_utf8_replaced", uR"(printf 'a\377b')"_s, {}, {0, u"a\ufffdb"_s, {}, false}},
                      RunCase{"killed_by_signal", u"kill -TERM $$"_s, {}, {SIGTERM, {}, {}, false}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Processes, MissingProgramDoesNotStart)
{
    PosixProcesses processes;
    const ScriptResult result = processes.run(u"/nonexistent/program"_s, {}, {}, 5);
    // No exit code or signal number is negative, so -1 is free to mean that nothing ran. The
    // reason is in the error text.
    EXPECT_EQ(result.status, -1);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(result.timedOut);
}

TEST(Processes, LargeInputAndOutputDoNotStall)
{
    // Four megabytes through cat: written while the output is read, so no pipe fills up.
    const QByteArray input = QByteArray("0123456789abcdef").repeated(256 * 1024);
    const ScriptResult result = sh(u"cat; cat >&2 </dev/null"_s, {}, input, 60);
    EXPECT_EQ(result.status, 0);
    // The input does not end in a line break, so trimming takes nothing off and the sizes must
    // match exactly.
    EXPECT_EQ(result.output.size(), input.size());
}

TEST(Processes, ProgramThatStopsReadingIsNoError)
{
    // The shell exits without reading 8 MiB, far more than a pipe holds, so writing breaks off
    // midway. The result must still be the program's own status.
    const ScriptResult result = sh(u"exit 0"_s, {}, QByteArray(8 << 20, 'x'), 30);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.timedOut);
}

TEST(Processes, TimeLimitKillsTheWholeGroupOnly)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(u"child.pid"_s);
    // Something outside the run, standing for a program of the user's.
    QProcess bystander;
    bystander.start(u"sleep"_s, {u"60"_s});
    ASSERT_TRUE(bystander.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // The script leaves a background child, notes its id, prints, then sleeps well past the
    // half-second limit. What was printed before the kill must still be returned.
    const ScriptResult result = sh(u"sleep 60 & echo $! > \"$1\"; printf started; sleep 60"_s, {marker}, {}, 0.5);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.status, SIGKILL);
    EXPECT_EQ(result.output, u"started"_s);
    QFile pidFile(marker);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(child, 0);
    // The background child was in the group and is gone (or a zombie of init on its way out).
    QElapsedTimer wait;
    wait.start();
    // Signal 0 delivers nothing and just tests whether the process exists. It succeeds for a
    // zombie too, hence the look at the state letter in /proc.
    while (::kill(child, 0) == 0 && wait.elapsed() < 10000) {
        QFile stat(u"/proc/%1/stat"_s.arg(child));
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            break;
        QThread::msleep(20);
    }
    QFile stat(u"/proc/%1/stat"_s.arg(child));
    EXPECT_TRUE(!stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z "));
    EXPECT_EQ(bystander.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished();
}

TEST(Processes, ZeroTimeoutKillsAProgramStillRunning)
{
    // Zero means no time at all, not an absent limit: treating it as unlimited would let the sleep
    // finish with status 0.
    const ScriptResult result = sh(u"sleep 30"_s, {}, {}, 0);
    EXPECT_TRUE(result.timedOut);
    EXPECT_NE(result.status, 0);
}

namespace {
bool serveUntil(const std::function<bool()> &done)
{
    return EventWait::until(done, 20000);
}

// A file that cannot be opened reads as empty, so callers first wait until it exists.
QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(Processes, StartedProgramGetsAllWeWriteThenTheEndAndIsReaped)
{
    QTemporaryDir dir;
    const QString got = dir.filePath(u"got"_s);
    const QString pidFile = dir.filePath(u"pid"_s);
    PosixProcesses processes;
    // Both files are written under another name and then renamed, so once a test sees the final
    // name the content is complete. The second rename waits for cat, which ends only when its
    // input does.
    std::unique_ptr<ProcessInput> input = processes.startWithInput(
        u"sh"_s, {u"-c"_s, u"echo $$ > \"$2.tmp\"; mv \"$2.tmp\" \"$2\"; cat > \"$1.part\"; mv \"$1.part\" \"$1\""_s, u"sh"_s, got, pidFile});
    ASSERT_TRUE(input);
    ASSERT_TRUE(serveUntil([&] { return QFile::exists(pidFile); }));
    const QByteArray pid = fileText(pidFile).trimmed();
    // A session of its own: a signal to our terminal's group does not reach it.
    const QList<QByteArray> stat = fileText(u"/proc/%1/stat"_s.arg(QString::fromLatin1(pid))).split(' ');
    ASSERT_GT(stat.size(), 5);
    // Split at spaces, the fields are id, name, state, parent, group and session, so index 5 is
    // the session. It equals the process's own id when the process leads that session.
    EXPECT_EQ(stat[5], pid);

    // Far more than a pipe holds: write() returns at once and the rest follows as cat reads.
    const QByteArray big = QByteArray("0123456789abcdef").repeated(512 * 1024);
    bool written = false;
    EXPECT_TRUE(input->write(big));
    EXPECT_TRUE(input->write("tail"));
    // The callback waits for both writes, and finishing them does not close the input: that
    // happens when the object is destroyed.
    input->whenWritten([&] { written = true; });
    EXPECT_TRUE(serveUntil([&] { return written; }));
    EXPECT_TRUE(input->isOpen());

    input.reset(); // the end of its input
    ASSERT_TRUE(serveUntil([&] { return QFile::exists(got); }));
    EXPECT_EQ(fileText(got), big + "tail");
    // Once it ends nothing of it is left, not even a zombie.
    EXPECT_TRUE(serveUntil([&] { return !QFile::exists(u"/proc/"_s + QString::fromLatin1(pid)); }));
}

TEST(Processes, StartedProgramThatEndsEndsTheWait)
{
    PosixProcesses processes;
    std::unique_ptr<ProcessInput> input = processes.startWithInput(u"true"_s, {});
    ASSERT_TRUE(input);
    bool settled = false;
    input->write(QByteArray(8 << 20, 'x'));
    // The program ends without reading the 8 MiB, so they can never all be written. The callback
    // must come anyway, or a caller waiting for it would hang.
    input->whenWritten([&] { settled = true; });
    EXPECT_TRUE(serveUntil([&] { return settled; }));
    // The end may be noticed a little later, so the write is repeated until it is refused.
    EXPECT_TRUE(serveUntil([&] { return !input->write("more"); }));
    EXPECT_FALSE(input->isOpen());
}

TEST(Processes, AProgramThatEndedIsSeenEndedWithoutAWrite)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(u"pid"_s);
    PosixProcesses processes;
    // exec puts sleep in the shell's place under the same process id, so the kill below hits the
    // started program itself and leaves no child behind.
    std::unique_ptr<ProcessInput> input = processes.startWithInput(
        u"sh"_s, {u"-c"_s, u"echo $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; exec sleep 600"_s, u"sh"_s, pidFile});
    ASSERT_TRUE(input);
    ASSERT_TRUE(serveUntil([&] { return QFile::exists(pidFile); }));
    EXPECT_TRUE(input->isOpen());
    // Ended from outside, as a crash or a kill ends it.
    ASSERT_EQ(::kill(pid_t(fileText(pidFile).trimmed().toLongLong()), SIGKILL), 0);
    EXPECT_TRUE(serveUntil([&] { return !input->isOpen(); }));
}

TEST(Processes, MissingProgramGivesNoInput)
{
    PosixProcesses processes;
    // The failure is known when the call returns, as a null pointer, so callers must check it
    // before writing.
    EXPECT_EQ(processes.startWithInput(u"/nonexistent/program"_s, {}), nullptr);
}
