#pragma once

#include "FrontAppTracker.h"
#include "KeyEvents.h"
#include "Scheduler.h"
#include "Targets.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class ActiveWindowWatch;
class Clock;
class WindowInspector;

// Veilo's hold on the paste gestures. While a window of a guarded kind of app is active, the
// keyboard holds its paste gestures back (Ctrl+V; in terminals also Ctrl+Shift+V and
// Shift+Insert) and hands each to `onCommandV` before the app gets it; in any other app nothing is
// held. What is held follows the active window, and a health check every two seconds takes the
// hold again and reports whether the keyboard can be watched at all.
class PasteTap : public QObject
{
    Q_OBJECT

public:
    // Seconds the engine may take for one paste; the keyboard lets the key go a little later.
    static constexpr double budget = 0.9;
    static constexpr double healthInterval = 2.0;
    // Posting waits for the shortcut's keys at most this long.
    static constexpr double releaseWait = 1.0;

    PasteTap(KeyEvents &keys, WindowInspector &windows, Workspace &workspace, const Clock &clock, Scheduler &scheduler,
             QObject *parent = nullptr);
    ~PasteTap() override;

    // Called while the key waits, with the target process (0: the app in front) and the time by
    // which the paste must be decided.
    std::function<void(qint32 targetPID, const QDateTime &deadline)> onCommandV;
    // Whether pastes into this kind of app are guarded now.
    std::function<bool(TargetGroup)> isGuarded;

    bool isRunning() const { return m_running; }
    void start(std::function<bool()> isTrusted, std::function<void(bool)> onTrustChange);
    void stop();
    // Takes the hold again for the app in front, after a switch changed.
    void refresh();
    // The app in front, our own windows never counted (FrontAppTracker).
    FrontApp frontApp() const { return m_front.frontApp(); }
    // The gestures held back in the app in front now.
    KeyEvents::PasteGestures heldGestures() const { return m_held; }

    // The gestures held for a kind of app.
    static KeyEvents::PasteGestures gesturesFor(TargetGroup group);

    // The paste gesture posted into a kind of app (none: not a known target).
    static KeyEvents::PasteGesture postedGestureFor(std::optional<TargetGroup> group);
    // Types the paste gesture of the app in front, which the hold lets pass. False when it could
    // not.
    bool postCommandV();
    // Runs `then` 0.03 s after Shift, Alt, Super and V are all up (Ctrl is the paste's own key and
    // is not waited for), or 0.03 s after the first check past `deadline`.
    void whenShortcutReleased(const QDateTime &deadline, std::function<void()> then);

private:
    bool install(bool trusted);
    void tick();
    void scheduleHealth();
    void waitForRelease(QDateTime deadline, std::shared_ptr<std::function<void()>> then);

    KeyEvents &m_keys;
    WindowInspector &m_windows;
    FrontAppTracker m_front;
    const Clock &m_clock;
    Scheduler &m_scheduler;
    std::function<bool()> m_isTrusted;
    std::function<void(bool)> m_onTrustChange;
    bool m_running = false; // the hold follows the active window
    KeyEvents::PasteGestures m_held;
    std::unique_ptr<ActiveWindowWatch> m_watch;
    ScheduledCall m_health;
    std::list<ScheduledCall> m_releaseChecks;
};
