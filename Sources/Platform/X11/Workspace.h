#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The application whose window is active. An app id is the desktop-entry id ("org.gnome.Terminal",
// "firefox-esr") where one is known, else the window's WM_CLASS class; the name is the entry's
// Name, else the class. Every field is empty when no window is active.
struct FrontApp
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<qint64> pid;

    friend bool operator==(const FrontApp &, const FrontApp &) = default;
};

// One running process of an application, held by its identity rather than its number, so a
// signal can never reach another process that later got the same number.
class RunningProcess
{
public:
    virtual ~RunningProcess() = default;
    virtual qint64 pid() const = 0;
    virtual bool isTerminated() const = 0;
    // Asks the process to quit (SIGTERM).
    virtual void terminate() = 0;
    // Ends it at once (SIGKILL).
    virtual void forceTerminate() = 0;
};

// The desktop around the tools: which app is in front, which applications run, and the file
// manager.
class Workspace
{
public:
    virtual ~Workspace() = default;

    virtual FrontApp frontApp() const = 0;
    // The running copies of the application that owns the session-bus name `appId` (every
    // application of the suite owns "org.quillo.<slug>" while it runs).
    // It may wait for the session bus: never on the GUI thread, where findRunningApplications asks.
    virtual std::vector<std::shared_ptr<RunningProcess>> runningApplications(const QString &appId) const = 0;
    // The same answer without waiting: `found` runs on this thread once the bus has answered,
    // unless `context` is gone by then. A backend that knows at once answers inside the call.
    using RunningFound = std::function<void(std::vector<std::shared_ptr<RunningProcess>>)>;
    virtual void findRunningApplications(const QString &appId, QObject *context, RunningFound found) const
    {
        Q_UNUSED(context);
        found(runningApplications(appId));
    }
    // Shows the items selected in the file manager. False when no file manager could be asked.
    virtual bool reveal(const QStringList &paths) = 0;
    // The same, hearing whether a file manager took the request: `answered` runs on this thread
    // once known, unless `context` is gone by then. A backend that knows at once answers inside
    // the call.
    using RevealAnswered = std::function<void(bool shown)>;
    virtual void askToReveal(const QStringList &paths, QObject *context, RevealAnswered answered)
    {
        Q_UNUSED(context);
        answered(reveal(paths));
    }
    // Asks the window manager to make our window (its X id) the active one, for the user's input
    // at the X server `time` (a shortcut's press), so focus-stealing rules let it come forward.
    // False when it could not be asked.
    virtual bool activate(quint64 window, unsigned long time)
    {
        (void)window;
        (void)time;
        return false;
    }
    // The name of the desktop's sound settings (GNOME Settings' sound panel, Plasma's audio
    // settings, else the PulseAudio volume control); nothing when none is installed, and then no
    // button offers it.
    virtual std::optional<QString> soundSettingsName() const { return std::nullopt; }
    // Starts the sound settings without waiting for them. False when none could be started.
    virtual bool openSoundSettings() { return false; }
    // Opens a file with the desktop's default app for its type. False when nothing took it.
    virtual bool open(const QString & /*path*/) { return false; }
    // The desktop-entry id ("libreoffice-impress") of the app that opens the file's type by
    // default, from the desktop's MIME associations; nothing when none is known.
    virtual std::optional<QString> defaultApp(const QString & /*path*/) const { return std::nullopt; }
    // Non-empty only when the front app cannot be known here (no X11 display).
    virtual QString unavailableReason() const { return {}; }
};
