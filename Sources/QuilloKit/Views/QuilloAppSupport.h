#pragma once

#include "Scheduler.h"

#include <QString>

#include <functional>

struct QuilloApp;
class SettingsStore;

// Start-up helpers of every tray application: the hint that says where the application lives.
// Text fields already take Ctrl+V, C, X and A on this desktop, so no key catching is needed.
class QuilloAppSupport
{
public:
    QuilloAppSupport() = delete;

    static const QString didShowWelcomeKey;

    static QString hintTitle(const QuilloApp &app);
    static QString hintText(const QuilloApp &app, const QString &iconDescription);

    // How the hint comes up: taking the keyboard (the user just asked for the app again), or
    // beside whatever window the user is in, which keeps the keyboard.
    enum class Focus { Take, Leave };

    // Brings up the hint now, without blocking.
    static void showMenuBarHint(const QuilloApp &app, const QString &iconDescription, Focus focus = Focus::Take);
    // Shows the hint 0.6 s from now, once in the application's life, leaving the keyboard where
    // it is (an app started at login must not take it from what the user turned to meanwhile):
    // the flag is written when the hint comes up, so quitting before that shows it on the next
    // launch. `show` replaces the window (tests).
    [[nodiscard]] static ScheduledCall showMenuBarHintOnFirstLaunch(const QuilloApp &app, const QString &iconDescription,
                                                                    SettingsStore &standardStore, Scheduler &scheduler,
                                                                    std::function<void()> show = {});
};
