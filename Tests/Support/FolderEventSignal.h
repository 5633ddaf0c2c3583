#pragma once

#include <QFile>
#include <QString>

#include <csignal>
#include <cstdint>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

// How the kill tests' children stop in the middle of their work: a thread of their own watches a
// folder and sends the process `signal` once, when the `count`th event in `mask` (inotify's) has
// come, counting only entries whose names start with a dot when `hiddenOnly`. False when the
// folder cannot be watched.
inline bool signalAfterEvents(const QString &folder, uint32_t mask, int signal, int count, bool hiddenOnly = false)
{
    const int inotify = ::inotify_init1(IN_CLOEXEC);
    if (inotify < 0 || ::inotify_add_watch(inotify, QFile::encodeName(folder).constData(), mask) < 0)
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
                if ((event->mask & mask) && (!hiddenOnly || hidden) && ++seen == count)
                    ::kill(::getpid(), signal);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }).detach();
    return true;
}

// SIGKILL right after the `moves`th entry has moved out of `folder` (moved away or renamed in it).
inline bool killAfterMoves(const QString &folder, int moves)
{
    return signalAfterEvents(folder, IN_MOVED_FROM, SIGKILL, moves);
}
