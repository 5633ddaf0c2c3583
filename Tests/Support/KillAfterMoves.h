#pragma once

#include <QFile>
#include <QString>

#include <csignal>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

// Kills this process with SIGKILL right after the `moves`th entry has moved out of `folder`
// (moved away or renamed in it): how the kill tests' children stop in the middle of their work.
// False when the folder cannot be watched.
inline bool killAfterMoves(const QString &folder, int moves)
{
    const int inotify = ::inotify_init1(IN_CLOEXEC);
    if (inotify < 0 || ::inotify_add_watch(inotify, QFile::encodeName(folder).constData(), IN_MOVED_FROM) < 0)
        return false;
    std::thread killer([inotify, moves] {
        alignas(inotify_event) char buffer[65536];
        int moved = 0;
        for (;;) {
            const ssize_t n = ::read(inotify, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if ((event->mask & IN_MOVED_FROM) && ++moved >= moves)
                    ::kill(::getpid(), SIGKILL);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    });
    killer.detach();
    return true;
}
