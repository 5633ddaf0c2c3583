#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a finished run of another program gave.
struct ScriptResult
{
    int status = 0;      // exit status; the signal's number when a signal ended it; -1 when it did not start
    QString output;      // standard output as UTF-8, line breaks removed at both ends
    QString error;       // standard error as UTF-8, white space removed at both ends; why it did not start
    bool timedOut = false; // the time limit passed and the run was killed

    friend bool operator==(const ScriptResult &, const ScriptResult &) = default;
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
};

class PosixProcesses final : public Processes
{
public:
    ScriptResult run(const QString &program, const QStringList &args, const QByteArray &input, double timeout) override;
    bool startDetached(const QString &program, const QStringList &args) override;
};
