#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What a finished run of another program gave.
struct ScriptResult
{
    int status = 0;      // exit status; the signal's number when a signal ended it; -1 when it did not start
    QString output;      // standard output as UTF-8, line breaks removed at both ends
    QString error;       // standard error as UTF-8, white space removed at both ends; why it did not start
    bool timedOut = false; // the time limit passed and the run was killed

    friend bool operator==(const ScriptResult &, const ScriptResult &) = default;
};

// A program that keeps reading what we write to its standard input, started by startWithInput.
// Nothing here ever blocks: what the pipe cannot take at once is written as the program reads.
// Destroying this closes the pipe, so the program reads the end of its input; the program is not
// waited for and leaves no zombie behind.
class ProcessInput
{
public:
    virtual ~ProcessInput() = default;
    // Queues the bytes behind everything written before. False once the program has stopped
    // reading (it ended): nothing more reaches it.
    virtual bool write(const QByteArray &bytes) = 0;
    // Calls `done` on this thread once everything written so far is in the pipe, so that the
    // program gets it even if we end now; or once the program has stopped reading. At once when
    // nothing waits. A later call replaces an earlier one still waiting.
    virtual void whenWritten(std::function<void()> done) = 0;
    // Whether the program still reads its input: false once it has ended, whether or not we
    // wrote since. Never waits.
    virtual bool isOpen() const = 0;
};

// Runs other programs: an argument list, never a shell, so no value is ever parsed as a
// command. Each run gets its own process group, and a run past its time limit is ended by
// killing that group alone. `run` blocks until the program has ended, so callers use it off the
// GUI thread; any number of runs may go on at once.
class Processes
{
public:
    virtual ~Processes() = default;
    // `input` is written to the program's standard input while its output is read, all within
    // `timeout` seconds; a program that stops reading early is no error.
    virtual ScriptResult run(const QString &program, const QStringList &args, const QByteArray &input,
                             double timeout) = 0;
    // Starts the program and returns at once: its output goes to /dev/null, its end is not waited
    // for and it leaves no zombie behind. False when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &args) = 0;
    // Starts the program in a session of its own (a signal to our terminal's group does not reach
    // it), with its standard input a pipe from us and its output going to /dev/null; for use on
    // a thread with an event loop. Nothing when it could not be started.
    virtual std::unique_ptr<ProcessInput> startWithInput(const QString &program, const QStringList &args) = 0;
};

class PosixProcesses final : public Processes
{
public:
    ScriptResult run(const QString &program, const QStringList &args, const QByteArray &input, double timeout) override;
    bool startDetached(const QString &program, const QStringList &args) override;
    std::unique_ptr<ProcessInput> startWithInput(const QString &program, const QStringList &args) override;
};
