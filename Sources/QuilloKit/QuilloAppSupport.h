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

    // Brings up the hint now, without blocking.
    static void showMenuBarHint(const QuilloApp &app, const QString &iconDescription);
    // Shows the hint 0.6 s from now, once in the application's life: the flag is written when the
    // hint comes up, so quitting before that shows it on the next launch. `show` replaces the
    // window (tests).
    [[nodiscard]] static ScheduledCall showMenuBarHintOnFirstLaunch(const QuilloApp &app, const QString &iconDescription,
                                                                    SettingsStore &standardStore, Scheduler &scheduler,
                                                                    std::function<void()> show = {});
};
