/*
 * Keeps the held paste gestures in step with the active window. Once trust is given, install sets
 * up a window watch, and both its callback and the periodic tick run refresh, which works out the
 * gestures for the front app and hands them to the keyboard with a callback into onCommandV.
 * Without trust only the tick keeps going, so the hold begins by itself when trust arrives.
 */
#include "PasteTap.h"

#include "Clock.h"
#include "WindowInspector.h"

PasteTap::PasteTap(KeyEvents &keys, WindowInspector &windows, Workspace &workspace, const Clock &clock,
                   Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_keys(keys)
    , m_windows(windows)
    , m_front(workspace)
    , m_clock(clock)
    , m_scheduler(scheduler)
{
}

PasteTap::~PasteTap()
{
    stop();
}

void PasteTap::start(std::function<bool()> isTrusted, std::function<void(bool)> onTrustChange)
{
    m_isTrusted = std::move(isTrusted);
    m_onTrustChange = std::move(onTrustChange);
    install(m_isTrusted && m_isTrusted());
    scheduleHealth();
}

void PasteTap::stop()
{
    m_health.cancel();
    m_watch.reset();
    if (m_running)
        m_keys.interceptPastes({}, {});
    m_running = false;
    m_held = {};
}

bool PasteTap::install(bool trusted)
{
    if (m_running)
        return true;
    if (!trusted)
        return false;
    m_watch = m_windows.watchActiveWindow([this] { refresh(); });
    // Must be set before refresh, which returns at once while it is false.
    m_running = true;
    refresh();
    return true;
}

void PasteTap::scheduleHealth()
{
    m_health = m_scheduler.after(healthInterval, [this] { tick(); });
}

void PasteTap::tick()
{
    const bool trusted = m_isTrusted && m_isTrusted();
    if (m_onTrustChange)
        m_onTrustChange(trusted);
    if (trusted && !m_running)
        install(true);
    else
        refresh(); // a change of window that went unseen (no window manager) is caught here
    // Each scheduled call runs tick once, so the check goes on only because tick books the next
    // one.
    scheduleHealth();
}

KeyEvents::PasteGestures PasteTap::gesturesFor(TargetGroup group)
{
    if (group == TargetGroup::Terminals)
        return KeyEvents::PasteGesture::ControlV | KeyEvents::PasteGesture::ControlShiftV
            | KeyEvents::PasteGesture::ShiftInsert;
    return KeyEvents::PasteGesture::ControlV;
}

void PasteTap::refresh()
{
    if (!m_running)
        return;
    const std::optional<TargetGroup> group = Targets::group(m_front.frontApp().id);
    KeyEvents::PasteGestures gestures;
    // For an unknown or unguarded app the set stays empty and is still passed on below, replacing
    // what the previous app had.
    if (group && isGuarded && isGuarded(*group))
        gestures = gesturesFor(*group);
    m_held = gestures;
    m_keys.interceptPastes(gestures, [this](KeyEvents::PasteGesture) {
        // The deadline counts from the gesture, not from this refresh: 0.9 s becomes 900 ms after
        // the callback runs.
        if (onCommandV)
            onCommandV(0, m_clock.now().addMSecs(qint64(budget * 1000.0)));
    });
}

KeyEvents::PasteGesture PasteTap::postedGestureFor(std::optional<TargetGroup> group)
{
    // A terminal takes Ctrl+V as a literal ^V; its paste is Ctrl+Shift+V.
    return group == TargetGroup::Terminals ? KeyEvents::PasteGesture::ControlShiftV : KeyEvents::PasteGesture::ControlV;
}

bool PasteTap::postCommandV()
{
    return m_keys.postPaste(postedGestureFor(Targets::group(m_front.frontApp().id)));
}

void PasteTap::whenShortcutReleased(const QDateTime &deadline, std::function<void()> then)
{
    // Each recheck adds a handle to the list, so finished ones are dropped when a new wait begins.
    m_releaseChecks.remove_if([](const ScheduledCall &call) { return !call.isActive(); });
    waitForRelease(deadline, std::make_shared<std::function<void()>>(std::move(then)));
}

void PasteTap::waitForRelease(QDateTime deadline, std::shared_ptr<std::function<void()>> then)
{
    const bool held = m_keys.isHeld(Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_V);
    // With a deadline 1 s away, keys that stay down are rechecked about 66 times, 15 ms apart.
    if (held && m_clock.now() < deadline) {
        m_releaseChecks.push_back(
            m_scheduler.after(0.015, [this, deadline, then] { waitForRelease(deadline, then); }));
        return;
    }
    m_releaseChecks.push_back(m_scheduler.after(0.03, [then] { (*then)(); }));
}
