#pragma once

#include "X11Session.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <initializer_list>
#include <optional>

// A stand-alone app run as a user runs it, on the X server of the test session, over a temporary
// home so it never touches the user's settings.
namespace TrayAppRun {

// Whether there is a display and each of the programs the test drives it with.
inline bool canRun(const QStringList &programs)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    for (const QString &program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    }
    return true;
}

// The app's environment: its home and XDG folders inside `home`, motion reduced, and the platform
// of the real display (not the test's own offscreen one).
inline QProcessEnvironment environment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QUILLO_REDUCE_MOTION"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Writes the settings file `fileName` the app starts with, the first-launch hint marked as seen
// (it would take the keyboard); whether it was written.
inline bool writeSettings(const QTemporaryDir &home, const QString &fileName, QJsonObject settings = {})
{
    QDir().mkpath(home.filePath(QStringLiteral("config/quillo")));
    QFile saved(home.filePath(QStringLiteral("config/quillo/") + fileName));
    if (!saved.open(QIODevice::WriteOnly))
        return false;
    settings[QStringLiteral("didShowWelcome")] = true;
    return saved.write(QJsonDocument(settings).toJson()) > 0;
}

// Starts the app with `env`; whether it started.
inline bool start(QProcess &process, const QString &program, const QProcessEnvironment &env)
{
    process.setProcessEnvironment(env);
    process.start(program, {});
    return process.waitForStarted(10000);
}

// Clicks the icon of the app with this WM_CLASS until the window named `window` shows. The icon may
// be listed before the tray has placed it or before it takes clicks: it is looked up and clicked again.
inline bool openFromTray(const QString &instance, const QString &className, const QString &window, int ms = 30000)
{
    return X11Session::waitFor([&] {
        const std::optional<QRect> docked = X11Session::trayIcon(instance, className);
        if (!docked)
            return false;
        X11Session::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(docked->center().x()),
                                                   QString::number(docked->center().y()), QStringLiteral("click"),
                                                   QStringLiteral("1")});
        return X11Session::waitFor([&] { return X11Session::windowShown(window); }, 2000);
    }, ms);
}

// Sends the app `signal` and waits for it to end; whether it ended in time.
inline bool end(QProcess &process, int signal, int ms = 15000)
{
    ::kill(static_cast<pid_t>(process.processId()), signal);
    return process.waitForFinished(ms);
}

// Kills whatever of the test's programs is still running.
inline void killAll(std::initializer_list<QProcess *> processes)
{
    for (QProcess *process : processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
}

} // namespace TrayAppRun
