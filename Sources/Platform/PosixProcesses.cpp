/*
 * Runs other programs and collects what they print. A run spawns the program in its own process
 * group with three pipes, then feeds input, drains both outputs and checks for the exit in a
 * single poll loop, until everything is closed or the deadline kills the group. The parent's pipe
 * ends must be non-blocking, because the helpers read and write until the pipe has no more to give
 * or take. Detached starts go through QProcess and share none of this.
 */
#include "Processes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Owns both ends of a pipe. -1 marks a closed end, so closing twice, or closing early and then
// destroying, does no harm.
struct Pipe
{
    int read = -1;
    int write = -1;
    bool open()
    {
        int fds[2];
        // Close-on-exec keeps these ends out of programs that other threads start meanwhile; an
        // inherited write end would hold back the end of the stream.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void close(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~Pipe()
    {
        close(read);
        close(write);
    }
};

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there; false at the end of the stream.
bool drain(int fd, QByteArray &into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means every writer has closed, and gives false. An empty but open pipe gives
        // true; any other error counts as the end.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Writes what the pipe takes without raising SIGPIPE in this process: the signal is blocked in
// this thread for the write and a pending one taken back. False when the reader has gone.
bool feed(int fd, const QByteArray &input, qsizetype &written)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool open = true;
    while (written < input.size()) {
        const ssize_t n = ::write(fd, input.constData() + written, size_t(input.size() - written));
        if (n > 0) {
            // Progress is kept by the caller, so the next call resumes here: if the pipe takes
            // 65,536 of 100,000 bytes, the remaining 34,464 wait for the next POLLOUT.
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE) {
            const timespec none{0, 0};
            // The pending signal must be consumed before the old mask returns, or it would be
            // delivered then. The zero time limit keeps this from waiting.
            sigtimedwait(&pipeSignal, nullptr, &none);
            open = false;
        }
        break; // EAGAIN: the pipe is full for now
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return open;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Strips line breaks only, so spaces and tabs at the ends stay: a line feed, " a " and another
// line feed give " a ".
QString withoutLineBreaksAtEnds(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isLineBreak(text[start]))
        ++start;
    while (end > start && isLineBreak(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Exit code 3 gives 3 and death by SIGKILL gives 9, so the number alone doesn't tell an exit from
// a signal.
int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return -1;
}

} // namespace

ScriptResult PosixProcesses::run(const QString &program, const QStringList &args, const QByteArray &input, double timeout)
{
    ScriptResult result;
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open())
        return {-1, {}, QString::fromLocal8Bit(std::strerror(errno)), false};

    // argv holds bare pointers into these byte arrays, so they must stay alive and unchanged until
    // the spawn returns.
    std::vector<QByteArray> arguments{QFile::encodeName(program)};
    for (const QString &arg : args)
        arguments.push_back(arg.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &arg : arguments)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on descriptors 0 to 2 lose close-on-exec and survive into the program, while
    // the originals close there.
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that a time-out ends it and everything it started, and nothing else.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec and the thread's mask is inherited, so both are
    // reset for the program.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without its flag, each attribute set above would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (spawned != 0)
        return {-1, {}, QString::fromLocal8Bit(std::strerror(spawned)), false};
    // The parent must let go of the child's ends: while it held a write end, the output would
    // never reach its end.
    Pipe::close(in.read);
    Pipe::close(out.write);
    Pipe::close(err.write);
    setNonBlocking(in.write);
    setNonBlocking(out.read);
    setNonBlocking(err.read);

    // A pidfd becomes readable when the program exits, which wakes poll at once. Where the call
    // fails, the loop checks for the exit every 20 ms or sooner instead.
    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = qint64(std::max(0.0, timeout) * 1000.0);
    QByteArray output, error;
    qsizetype written = 0;
    // With nothing to send, closing at once lets the program see the end of its input.
    if (input.isEmpty())
        Pipe::close(in.write);
    bool exited = false;
    int waitStatus = 0;
    // Writes, reads and waits in one loop under one deadline, so neither side can stall the other.
    while (true) {
        if (!exited && ::waitpid(pid, &waitStatus, WNOHANG) == pid)
            exited = true;
        // Exit alone isn't enough, since output may still sit in the pipes or come from a child
        // that inherited them.
        if (exited && out.read < 0 && err.read < 0)
            break;
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            if (!exited) {
                // Set only when the program itself was still running; if just a leftover child
                // held the output, the program's real status stands.
                result.timedOut = true;
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &waitStatus, 0);
                exited = true;
            } else {
                // The program ended but something it started still holds its output: end it too.
                ::kill(-pid, SIGKILL);
            }
            // Collects what was written before the kill. The reads don't block, and an already
            // closed end, at -1, merely fails.
            drain(out.read, output);
            drain(err.read, error);
            break;
        }
        std::vector<pollfd> fds;
        if (in.write >= 0)
            fds.push_back({in.write, POLLOUT, 0});
        if (out.read >= 0)
            fds.push_back({out.read, POLLIN, 0});
        if (err.read >= 0)
            fds.push_back({err.read, POLLIN, 0});
        // Left out after the exit, because a pidfd stays readable and poll would then return
        // immediately each time round.
        if (pidFd >= 0 && !exited)
            fds.push_back({pidFd, POLLIN, 0});
        const int wait = pidFd >= 0 ? int(std::min<qint64>(left, 1000)) : int(std::min<qint64>(left, 20));
        if (::poll(fds.data(), nfds_t(fds.size()), wait) < 0 && errno != EINTR)
            break;
        for (const pollfd &p : fds) {
            if (p.revents == 0)
                continue;
            if (p.fd == in.write) {
                // Closing after the last byte tells the program its input is complete; closing on
                // an error just stops the feeding, and the run goes on.
                if ((p.revents & (POLLERR | POLLHUP)) || !feed(in.write, input, written) || written == input.size())
                    Pipe::close(in.write);
            } else if (p.fd == out.read) {
                if (!drain(out.read, output))
                    Pipe::close(out.read);
            } else if (p.fd == err.read) {
                if (!drain(err.read, error))
                    Pipe::close(err.read);
            }
        }
    }
    if (pidFd >= 0)
        ::close(pidFd);
    if (!exited)
        ::waitpid(pid, &waitStatus, 0);
    result.status = statusOf(waitStatus);
    // Decoded only once complete, so a character split between two reads comes out whole.
    result.output = withoutLineBreaksAtEnds(QString::fromUtf8(output));
    result.error = QString::fromUtf8(error).trimmed();
    return result;
}

bool PosixProcesses::startDetached(const QString &program, const QStringList &args)
{
    // Qt starts a detached program through a second fork, so the program is the init process's
    // child and never our zombie.
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    // The null devices keep the detached program from sharing this process's own streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}
