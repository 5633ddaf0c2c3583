#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

// How the kill tests' children stop in the middle of their work: a thread of their own watches a
// folder and sends the process `signal` once, when the `count`th event in `mask` (inotify's) has
// come, counting only entries whose names start with a dot when `hiddenOnly`. False when the
// folder cannot be watched.
namespace FolderEventSignal {
// A file the child makes in a watched folder to learn that the watching thread has read every event
// before it (inotify keeps their order); never counted.
inline constexpr const char *drainMarker = ".folder-event-signal-drain";
inline std::atomic<int> drainsSeen{0};
}

inline bool signalAfterEvents(const QString &folder, uint32_t mask, int signal, int count, bool hiddenOnly = false)
{
    const int inotify = ::inotify_init1(IN_CLOEXEC);
    if (inotify < 0 || ::inotify_add_watch(inotify, QFile::encodeName(folder).constData(), mask | IN_CREATE) < 0)
        return false;
    std::thread([inotify, mask, signal, count, hiddenOnly] {
        alignas(inotify_event) char buffer[65536];
        int seen = 0;
        for (;;) {
            const ssize_t n = ::read(inotify, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const bool hidden = event->len > 0 && event->name[0] == '.';
                if ((event->mask & IN_CREATE) && event->len > 0 && std::strcmp(event->name, FolderEventSignal::drainMarker) == 0) {
                    ++FolderEventSignal::drainsSeen;
                    at += ssize_t(sizeof(inotify_event) + event->len);
                    continue;
                }
                if ((event->mask & mask) && (!hiddenOnly || hidden) && ++seen == count)
                    ::kill(::getpid(), signal);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }).detach();
    return true;
}

// Before a child ends on its own: returns once the thread watching `folder` has read every event
// that came so far, so a signal due by then has been sent. On a busy machine that thread can lag
// behind the work it watches, and the child would end with its kill still to come.
inline void awaitFolderEventSignal(const QString &folder)
{
    const int before = FolderEventSignal::drainsSeen.load();
    QFile marker(folder + QLatin1Char('/') + QLatin1String(FolderEventSignal::drainMarker));
    if (!marker.open(QIODevice::WriteOnly))
        return;
    marker.close();
    marker.remove();
    while (FolderEventSignal::drainsSeen.load() == before)
        std::this_thread::yield();
}

// SIGKILL right after the `moves`th entry has moved out of `folder` (moved away or renamed in it).
inline bool killAfterMoves(const QString &folder, int moves)
{
    return signalAfterEvents(folder, IN_MOVED_FROM, SIGKILL, moves);
}
