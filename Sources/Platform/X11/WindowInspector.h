#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// An open watch of the active window; destroying it ends the watch, and no call comes after that.
class ActiveWindowWatch
{
public:
    virtual ~ActiveWindowWatch() = default;
};

// What can be read of the window a process has in front: its title and, for a browser that
// exposes its pages to assistive technologies, the address of the page that has the focus. Both
// are read inside a key press that waits for them, so every request is bounded by a short
// time-out, and a failure of any kind gives nothing rather than an error.
class WindowInspector
{
public:
    struct Info
    {
        std::optional<QString> title;
        std::optional<QUrl> url;
        friend bool operator==(const Info &, const Info &) = default;
    };

    virtual ~WindowInspector() = default;

    // The title of the process's active window; nothing when another process's window is active,
    // there is none, or it has no title.
    virtual std::optional<QString> windowTitle(qint32 pid) = 0;
    // The address of the focused web page in the process's active window, read before `deadline`.
    virtual std::optional<QUrl> pageUrl(qint32 pid, const QDeadlineTimer &deadline) = 0;
    // Calls `onChange` on the main thread each time another window becomes active. Nothing where
    // the active window cannot be watched.
    virtual std::unique_ptr<ActiveWindowWatch> watchActiveWindow(std::function<void()> onChange) = 0;
    // Why windows cannot be read here; empty when they can.
    virtual QString unavailableReason() const { return {}; }
};
