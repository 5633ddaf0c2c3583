#include "Processes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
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

struct Pipe
{
    int read = -1;
    int write = -1;
    bool open()
    {
        int fds[2];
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
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE) {
            const timespec none{0, 0};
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

int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return -1;
}

// The program's name and arguments as posix_spawn takes them.
class Arguments
{
public:
    Arguments(const QString &program, const QStringList &args)
    {
        m_strings.push_back(QFile::encodeName(program));
        for (const QString &arg : args)
            m_strings.push_back(arg.toUtf8());
        for (QByteArray &arg : m_strings)
            m_pointers.push_back(arg.data());
        m_pointers.push_back(nullptr);
    }
    char *const *argv() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_strings;
    std::vector<char *> m_pointers;
};

// Starts the program with SIGPIPE at its default and no signal blocked, whatever this thread has
// blocked or ignored; `grouping` is POSIX_SPAWN_SETPGROUP (a group of its own) or POSIX_SPAWN_SETSID.
// 0 or the error number.
int spawn(pid_t &pid, Arguments &argv, const posix_spawn_file_actions_t &actions, short grouping)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, short(grouping | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    const int spawned = posix_spawnp(&pid, argv.argv()[0], &actions, &attributes, argv.argv(), environ);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

// Our end of a started program's standard input: a non-blocking pipe, topped up whenever the
// program has read enough for more to fit.
class PipeInput final : public ProcessInput
{
public:
    explicit PipeInput(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Write)
    {
        m_notifier.setEnabled(false);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { flush(); });
    }
    ~PipeInput() override { Pipe::close(m_fd); }

    bool write(const QByteArray &bytes) override
    {
        if (m_fd < 0)
            return false;
        m_queue.append(bytes);
        flush();
        return m_fd >= 0;
    }
    void whenWritten(std::function<void()> done) override
    {
        m_done = std::move(done);
        if (m_fd < 0 || m_written == m_queue.size())
            settle();
    }
    bool isOpen() const override
    {
        if (m_fd < 0)
            return false;
        // Our end stays open after the program has ended; the pipe itself says, at once, whether
        // anyone still holds the reading end.
        pollfd end{m_fd, POLLOUT, 0};
        return !(::poll(&end, 1, 0) > 0 && (end.revents & (POLLERR | POLLHUP)));
    }

private:
    void flush()
    {
        if (m_fd >= 0 && !feed(m_fd, m_queue, m_written)) {
            m_notifier.setEnabled(false);
            Pipe::close(m_fd);
        }
        if (m_fd >= 0 && m_written < m_queue.size()) {
            m_notifier.setEnabled(true);
            return;
        }
        m_notifier.setEnabled(false);
        m_queue.clear();
        m_written = 0;
        settle();
    }
    // Last in every path: `done` may destroy us.
    void settle()
    {
        if (!m_done)
            return;
        const std::function<void()> done = std::move(m_done);
        m_done = nullptr;
        done();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    QByteArray m_queue;
    qsizetype m_written = 0;
    std::function<void()> m_done;
};

} // namespace

ScriptResult PosixProcesses::run(const QString &program, const QStringList &args, const QByteArray &input, double timeout)
{
    ScriptResult result;
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open())
        return {-1, {}, QString::fromLocal8Bit(std::strerror(errno)), false};

    Arguments argv(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    pid_t pid = -1;
    // Its own process group, so that a time-out ends it and everything it started, and nothing else.
    const int spawned = spawn(pid, argv, actions, POSIX_SPAWN_SETPGROUP);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, {}, QString::fromLocal8Bit(std::strerror(spawned)), false};
    Pipe::close(in.read);
    Pipe::close(out.write);
    Pipe::close(err.write);
    setNonBlocking(in.write);
    setNonBlocking(out.read);
    setNonBlocking(err.read);

    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = qint64(std::max(0.0, timeout) * 1000.0);
    QByteArray output, error;
    qsizetype written = 0;
    if (input.isEmpty())
        Pipe::close(in.write);
    bool exited = false;
    int waitStatus = 0;
    // Writes, reads and waits in one loop under one deadline, so neither side can stall the other.
    while (true) {
        if (!exited && ::waitpid(pid, &waitStatus, WNOHANG) == pid)
            exited = true;
        if (exited && out.read < 0 && err.read < 0)
            break;
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            if (!exited) {
                result.timedOut = true;
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &waitStatus, 0);
                exited = true;
            } else {
                // The program ended but something it started still holds its output: end it too.
                ::kill(-pid, SIGKILL);
            }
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
        if (pidFd >= 0 && !exited)
            fds.push_back({pidFd, POLLIN, 0});
        const int wait = pidFd >= 0 ? int(std::min<qint64>(left, 1000)) : int(std::min<qint64>(left, 20));
        if (::poll(fds.data(), nfds_t(fds.size()), wait) < 0 && errno != EINTR)
            break;
        for (const pollfd &p : fds) {
            if (p.revents == 0)
                continue;
            if (p.fd == in.write) {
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
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

std::unique_ptr<ProcessInput> PosixProcesses::startWithInput(const QString &program, const QStringList &args)
{
    Pipe in;
    if (!in.open())
        return nullptr;
    Arguments argv(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = spawn(pid, argv, actions, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return nullptr;
    // The program may outlive its input by far; a thread of its own reaps it whenever it ends.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    Pipe::close(in.read);
    setNonBlocking(in.write);
    auto input = std::make_unique<PipeInput>(in.write);
    in.write = -1;
    return input;
}
