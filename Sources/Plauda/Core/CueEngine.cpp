/*
 * Keeps the user's settings, decides again and again whether the microphone should be open, and
 * turns the gestures it hears into actions. A setter stores its value, emits changed and, where it
 * matters, polls or retunes the listener at once. poll() rereads access and the mute record, asks
 * wantedStatus() for a verdict and starts or stops the listener to match; without start() it only
 * refreshes those flags. Events come back from the listener through handle(), and a gesture goes
 * on through perform() to finish(), which records it, counts it and shows it. One changed signal
 * covers all of this state, so observers reread whatever they show.
 */
#include "CueEngine.h"

#include "AudioSystem.h"
#include "Clock.h"
#include "IgnoredAudioUsers.h"
#include "MicUsers.h"
#include "PlaudaMicMuter.h"
#include "SettingsStore.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace {

// The names the settings are stored under. Renaming one leaves the saved value unread, and the
// default takes its place.
const QString listeningKey = u"Listening"_s;
const QString doubleActionKey = u"DoubleAction"_s;
const QString tripleActionKey = u"TripleAction"_s;
const QString doubleShortcutKey = u"DoubleShortcut"_s;
const QString tripleShortcutKey = u"TripleShortcut"_s;
const QString sensitivityKey = u"Sensitivity"_s;
const QString listenForKey = u"ListenFor"_s;
const QString pauseDuringCallsKey = u"PauseDuringCalls"_s;
const QString pauseWhenLockedKey = u"PauseWhenLocked"_s;

// Falls back both when the value is not a string and when the string names no known action, so a
// damaged setting acts like a missing one.
CueAction storedAction(const SettingsStore &store, const QString &key, CueAction fallback)
{
    const QJsonValue value = store.value(key);
    if (!value.isString())
        return fallback;
    return cueActionFromRaw(value.toString()).value_or(fallback);
}

QString gestureLabel(Gesture gesture, CueSound sound)
{
    return (gesture == Gesture::Double ? u"Double "_s : u"Triple "_s) + (sound == CueSound::Snap ? u"snap"_s : u"clap"_s);
}

}

CueEngine::CueEngine(SettingsStore &defaults, ActionPerformer &performer, const Clock &clock, Scheduler &scheduler,
                     Dependencies deps, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_performer(performer), m_clock(clock), m_scheduler(scheduler),
      m_deps(std::move(deps)), m_stats(defaults, clock)
{
    // The fields are filled directly, not through the setters, so loading writes nothing back to
    // the store and emits nothing.
    m_isOn = defaults.boolValue(listeningKey, true);
    m_doubleAction = storedAction(defaults, doubleActionKey, CueAction::PlayPause);
    m_tripleAction = storedAction(defaults, tripleActionKey, CueAction::NextTrack);
    m_doubleShortcut = defaults.string(doubleShortcutKey);
    m_tripleShortcut = defaults.string(tripleShortcutKey);
    m_sensitivity = sensitivityFromRaw(defaults.string(sensitivityKey)).value_or(Sensitivity::Normal);
    // Anything other than exactly "snap" means clap.
    m_sound = defaults.string(listenForKey) == u"snap"_s ? CueSound::Snap : CueSound::Clap;
    m_pausesDuringCalls = defaults.boolValue(pauseDuringCallsKey, true);
    m_pausesWhenLocked = defaults.boolValue(pauseWhenLockedKey, true);
    // The two missing functions default in opposite directions: without micAuthorization the
    // microphone counts as allowed, without postEventAccess media keys count as refused.
    m_micAccess = m_deps.micAuthorization ? m_deps.micAuthorization() : MicAccess::Allowed;
    m_canPostEvents = m_deps.postEventAccess && m_deps.postEventAccess();
    // A mute the muter already has on record shows from the start, before the first poll.
    m_micMutedByPlauda = m_performer.mic().saved().has_value();
    // A mute refused by the server drops the muter's record later; the flag follows it.
    connect(&m_performer.mic(), &PlaudaMicMuter::changed, this, &CueEngine::followMuter);
    // A new count reaches those who watch only the engine.
    connect(&m_stats, &QuilloStats::changed, this, &CueEngine::changed);
}

CueEngine::~CueEngine()
{
    if (m_unwatchScreen)
        m_unwatchScreen();
}

void CueEngine::followMuter()
{
    setMicMutedByPlauda(m_performer.mic().saved().has_value());
}

// The field changes first, then the store, then the signal, then the follow-up, so that both slots
// on changed and `then` already read the new value. `stored` is separate from `value` because
// enums are stored in their raw form.
template<typename Value>
void CueEngine::writeThrough(Value &field, Value value, const QString &key, const QJsonValue &stored, void (CueEngine::*then)())
{
    field = std::move(value);
    m_defaults.setValue(key, stored);
    Q_EMIT changed();
    if (then)
        (this->*then)();
}

void CueEngine::retune()
{
    // Without a listener nothing is lost: poll() passes the current sensitivity and sound when it
    // starts one.
    if (m_listener)
        m_listener->setTuning(m_sensitivity, m_sound);
}

void CueEngine::setOn(bool on)
{
    // Polling here opens or closes the microphone at once instead of at the next tick.
    writeThrough(m_isOn, on, listeningKey, on, &CueEngine::poll);
}

void CueEngine::setDoubleAction(CueAction action)
{
    // The poll also rereads the post-event access, which needsPostEventAccess() weighs against the
    // chosen actions.
    writeThrough(m_doubleAction, action, doubleActionKey, rawValue(action), &CueEngine::poll);
}

void CueEngine::setTripleAction(CueAction action)
{
    writeThrough(m_tripleAction, action, tripleActionKey, rawValue(action), &CueEngine::poll);
}

void CueEngine::setDoubleShortcut(const QString &name)
{
    // Needs no follow-up: the name is read only when a gesture is performed or the status text is
    // built.
    writeThrough(m_doubleShortcut, name, doubleShortcutKey, name);
}

void CueEngine::setTripleShortcut(const QString &name)
{
    writeThrough(m_tripleShortcut, name, tripleShortcutKey, name);
}

void CueEngine::setSensitivity(Sensitivity sensitivity)
{
    // A poll would not be enough here, as it leaves a running listener alone and passes the tuning
    // only on starting one.
    writeThrough(m_sensitivity, sensitivity, sensitivityKey, rawValue(sensitivity), &CueEngine::retune);
}

void CueEngine::setSound(CueSound sound)
{
    writeThrough(m_sound, sound, listenForKey, rawValue(sound), &CueEngine::retune);
}

void CueEngine::setPausesDuringCalls(bool pauses)
{
    writeThrough(m_pausesDuringCalls, pauses, pauseDuringCallsKey, pauses, &CueEngine::poll);
}

void CueEngine::setPausesWhenLocked(bool pauses)
{
    writeThrough(m_pausesWhenLocked, pauses, pauseWhenLockedKey, pauses, &CueEngine::poll);
}

void CueEngine::setCanPostEvents(bool can)
{
    m_canPostEvents = can;
    Q_EMIT changed();
}

void CueEngine::setShortcuts(const QStringList &names)
{
    m_shortcuts = names;
    Q_EMIT changed();
}

void CueEngine::setMicMutedByPlauda(bool muted)
{
    m_micMutedByPlauda = muted;
    Q_EMIT changed();
}

// Emits even when the status is the same, so a started engine signals at least twice in each poll.
void CueEngine::setStatus(Status status)
{
    m_status = std::move(status);
    Q_EMIT changed();
}

void CueEngine::start()
{
    // A second start() does nothing. With runsTimers false the engine never counts as started, so
    // its polls never open the microphone.
    if (!m_deps.runsTimers || m_started)
        return;
    // Set before anything below can poll, since poll() returns early on an engine that is not
    // started.
    m_started = true;
    schedulePoll();
    if (m_deps.watchScreen) {
        QPointer<CueEngine> self(this);
        m_unwatchScreen = m_deps.watchScreen([self](bool locked) {
            if (!self)
                return;
            // Whichever report comes last decides.
            self->m_screenLocked = locked;
            Q_EMIT self->changed();
            self->poll();
        });
    }
    // The first decision comes now, not a second from now.
    poll();
}

void CueEngine::schedulePoll()
{
    m_timer = m_scheduler.after(1.0, [this] {
        // Rearmed before the poll, so that a stop() reached from a slot on changed cancels the new
        // call too. Armed afterwards, it would outlive that stop.
        schedulePoll();
        poll();
    });
}

void CueEngine::stop()
{
    m_timer.cancel();
    // Cleared before the signals below, so that a poll() called from a slot on changed cannot open
    // the microphone again.
    m_started = false;
    if (m_unwatchScreen) {
        m_unwatchScreen();
        // Emptied so that the destructor does not call it a second time.
        m_unwatchScreen = {};
    }
    // The listener is stopped but kept; a later start() uses the same object again.
    if (m_listener)
        m_listener->stop();
    m_recentTransients.clear();
    releaseMic();
    // m_isOn is untouched, so the status says Off while the user's choice stays as it was for the
    // next start().
    setStatus({Status::Off, {}});
}

void CueEngine::releaseMic()
{
    m_performer.mic().release();
    // The muter drops its record whether or not the device took the write back.
    setMicMutedByPlauda(m_performer.mic().saved().has_value());
}

void CueEngine::unmute()
{
    m_performer.mic().restore();
    setMicMutedByPlauda(m_performer.mic().saved().has_value());
}

// The first obstacle found wins, so the order is the priority: with access denied and the engine
// switched off, the status is MicDenied, not Off. Failed never comes from here; only poll() sets
// it, after trying to start.
CueEngine::Status CueEngine::wantedStatus(const std::vector<AudioProcess> &processes) const
{
    if (m_micAccess == MicAccess::NotDetermined)
        return {Status::NeedsMic, {}};
    if (m_micAccess == MicAccess::Denied)
        return {Status::MicDenied, {}};
    if (!m_isOn)
        return {Status::Off, {}};
    if (m_pausesWhenLocked && m_screenLocked)
        return {Status::PausedLocked, {}};
    if (m_pausesDuringCalls)
        if (const std::optional<AudioProcess> other = MicUsers::other(processes, m_deps.ownPID))
            return {Status::PausedForCall, m_deps.appName ? m_deps.appName(*other) : MicUsers::name(*other)};
    return {Status::Listening, {}};
}

void CueEngine::poll()
{
    m_micAccess = m_deps.micAuthorization ? m_deps.micAuthorization() : MicAccess::Allowed;
    m_canPostEvents = m_deps.postEventAccess && m_deps.postEventAccess();
    m_micMutedByPlauda = m_performer.mic().saved().has_value();
    Q_EMIT changed();
    // Only a started engine opens the microphone.
    if (!m_started)
        return;
    const std::vector<AudioProcess> processes = m_deps.processes ? m_deps.processes() : std::vector<AudioProcess>{};
    Status wanted = wantedStatus(processes);
    // Runs on every poll for as long as listening is not wanted, so a listener's stop() must bear
    // being called when it is already stopped.
    if (wanted.kind != Status::Listening) {
        if (m_listener)
            m_listener->stop();
        m_recentTransients.clear();
        setStatus(std::move(wanted));
        return;
    }
    // Made on the first poll that wants to listen. makeListener is called unchecked, so a started
    // engine must have it.
    if (!m_listener)
        m_listener = m_deps.makeListener();
    // Told before the running check, so that a running listener learns of playback that began or
    // ended, and a new one knows before it starts.
    m_listener->setMacIsPlaying(anotherIsPlaying(processes, m_deps.ownPID));
    if (m_listener->isRunning()) {
        setStatus({Status::Listening, {}});
        return;
    }
    QPointer<CueEngine> self(this);
    const std::optional<QString> failure = m_listener->start(m_sensitivity, m_sound, [self](const CueEvent &event) {
        if (self)
            self->handle(event);
    });
    // A failure is not final: the listener is still not running, so the next poll tries again.
    if (failure)
        setStatus({Status::Failed, *failure});
    else
        setStatus({Status::Listening, {}});
}

void CueEngine::refreshAccess()
{
    const MicAccess access = m_deps.micAuthorization ? m_deps.micAuthorization() : MicAccess::Allowed;
    setCanPostEvents(m_deps.postEventAccess && m_deps.postEventAccess());
    // m_micAccess still holds the old answer here; poll() is what updates it.
    if (access != m_micAccess)
        poll();
}

void CueEngine::requestMicAccess()
{
    if (!m_deps.requestMic)
        return;
    QPointer<CueEngine> self(this);
    // The answer itself is ignored, because poll() asks micAuthorization again.
    m_deps.requestMic([self](bool) {
        // The answer may come on any thread; the poll runs on ours.
        if (self)
            QMetaObject::invokeMethod(self, [self] { if (self) self->poll(); }, Qt::QueuedConnection);
    });
}

QString CueEngine::statusTitle() const
{
    switch (m_status.kind) {
    case Status::NeedsMic:
        return u"Needs the microphone"_s;
    case Status::MicDenied:
        return u"Microphone access is off"_s;
    case Status::Off:
        return u"Off"_s;
    case Status::PausedLocked:
        return u"Paused while locked"_s;
    case Status::PausedForCall:
        return u"Paused during a call"_s;
    case Status::Failed:
        return u"Can't listen"_s;
    case Status::Listening:
        return u"Listening"_s;
    }
    return {};
}

QString CueEngine::statusDetail() const
{
    switch (m_status.kind) {
    case Status::NeedsMic:
        return u"Allow the microphone to start."_s;
    case Status::MicDenied:
        return u"Turn it on in your desktop's privacy settings."_s;
    case Status::Off:
        return u"The microphone is closed."_s;
    case Status::PausedLocked:
        return u"Tappora resumes when you unlock your screen."_s;
    case Status::PausedForCall:
        return m_status.text + u" is using the microphone. Tappora resumes when it stops."_s;
    case Status::Failed:
        return m_status.text;
    case Status::Listening:
        break;
    }
    // With the default settings this gives "Clap twice to Play/Pause, three times to skip to the
    // next track."
    QStringList parts;
    if (m_doubleAction != CueAction::Nothing)
        parts.append((m_sound == CueSound::Snap ? u"snap"_s : u"clap"_s) + u" twice to "_s
                     + verb(m_doubleAction, m_doubleShortcut));
    if (m_tripleAction != CueAction::Nothing)
        parts.append(u"three times to "_s + verb(m_tripleAction, m_tripleShortcut));
    if (parts.isEmpty())
        return u"No actions set. Pick one below."_s;
    QString detail = parts.join(u", "_s);
    // The check for empty parts above guarantees a first character.
    detail[0] = detail[0].toUpper();
    return detail + u'.';
}

QString CueEngine::verb(CueAction action, const QString &shortcut)
{
    switch (action) {
    case CueAction::PlayPause:
        return u"Play/Pause"_s;
    case CueAction::NextTrack:
        return u"skip to the next track"_s;
    case CueAction::MuteSound:
        return u"mute the sound"_s;
    case CueAction::MuteMic:
        return u"mute the mic"_s;
    case CueAction::SleepDisplay:
        return u"sleep the display"_s;
    case CueAction::Shortcut:
        return shortcut.isEmpty() ? u"run a shortcut"_s : u"run "_s + shortcut;
    case CueAction::Nothing:
        return u"do nothing"_s;
    }
    return {};
}

bool CueEngine::needsPostEventAccess() const
{
    return (sendsMediaKey(m_doubleAction) || sendsMediaKey(m_tripleAction)) && !m_canPostEvents;
}

void CueEngine::handle(const CueEvent &event)
{
    const QDateTime now = m_clock.now();
    if (std::holds_alternative<CueTransient>(event)) {
        std::vector<QDateTime> kept;
        // Keeps what is younger than three seconds: with now at 10.0 s, a transient from 7.5 s
        // stays and one from 7.0 s goes. Old entries are dropped only when a new transient
        // arrives, so after a silence the list may still hold older dates.
        for (const QDateTime &date : m_recentTransients)
            if (date.msecsTo(now) < 3000)
                kept.push_back(date);
        kept.push_back(now);
        m_recentTransients = std::move(kept);
        Q_EMIT changed();
    } else if (const auto *gesture = std::get_if<CueGesture>(&event)) {
        perform(gesture->gesture, gesture->sound);
    } else if (const auto *rejected = std::get_if<CueRejected>(&event)) {
        m_lastRejection = Rejection{rejected->reason, rejected->transients, now};
        Q_EMIT changed();
    }
}

// Each action ends in finish(), but the two mutes get there only when the device has answered.
void CueEngine::perform(Gesture gesture, CueSound sound)
{
    const CueAction chosen = action(gesture);
    const QString label = gestureLabel(gesture, sound);
    switch (chosen) {
    case CueAction::PlayPause:
    case CueAction::NextTrack: {
        const bool play = chosen == CueAction::PlayPause;
        // Asked again because the answer from the last poll may be out of date by now.
        setCanPostEvents(m_deps.postEventAccess && m_deps.postEventAccess());
        if (!m_canPostEvents) {
            finish(gesture, sound, chosen,
                   {u"lock.fill"_s, u"No media keys here"_s, title(chosen) + u" needs D-Bus or X11"_s}, false);
            return;
        }
        m_performer.send(play ? MediaKey::Play : MediaKey::Next);
        finish(gesture, sound, chosen, {symbol(chosen), title(chosen), label}, true);
        return;
    }
    case CueAction::MuteSound: {
        QPointer<CueEngine> self(this);
        // An empty answer means the output cannot be muted; otherwise it tells the new state. Only
        // a real change counts in the statistics.
        m_performer.toggleSoundMute([self, gesture, sound, chosen, label](std::optional<bool> muted) {
            if (!self)
                return;
            if (!muted)
                self->finish(gesture, sound, chosen,
                             {u"speaker.badge.exclamationmark.fill"_s, u"This output can't be muted"_s, label}, false);
            else if (*muted)
                self->finish(gesture, sound, chosen, {u"speaker.slash.fill"_s, u"Sound muted"_s, label}, true);
            else
                self->finish(gesture, sound, chosen, {u"speaker.wave.2.fill"_s, u"Sound on"_s, label}, true);
        });
        return;
    }
    case CueAction::MuteMic: {
        QPointer<CueEngine> self(this);
        m_performer.mic().toggle([self, gesture, sound, chosen, label](std::optional<bool> muted) {
            if (!self)
                return;
            self->setMicMutedByPlauda(self->m_performer.mic().saved().has_value());
            if (!muted)
                self->finish(gesture, sound, chosen,
                             {u"mic.badge.xmark"_s, u"This microphone can't be muted"_s, label}, false);
            else if (*muted)
                self->finish(gesture, sound, chosen, {u"mic.slash.fill"_s, u"Microphone muted"_s, label}, true);
            else
                self->finish(gesture, sound, chosen, {u"mic.fill"_s, u"Microphone on"_s, label}, true);
        });
        // The record is kept before the device answers: the flag shows it at once.
        setMicMutedByPlauda(m_performer.mic().saved().has_value());
        return;
    }
    case CueAction::SleepDisplay:
        m_performer.sleepDisplay();
        // This title reaches only m_lastGesture, since finish() shows no capsule for this action.
        finish(gesture, sound, chosen, {{}, u"Sleep display"_s, {}}, true);
        return;
    case CueAction::Shortcut: {
        const QString name = shortcut(gesture);
        if (name.isEmpty()) {
            finish(gesture, sound, chosen, {u"square.2.layers.3d"_s, u"Pick a shortcut in Tappora"_s, label}, false);
            return;
        }
        m_performer.runShortcut(name);
        finish(gesture, sound, chosen, {u"square.2.layers.3d"_s, name, label}, true);
        return;
    }
    case CueAction::Nothing:
        finish(gesture, sound, chosen, {{}, u"Nothing"_s, {}}, false);
        return;
    }
}

void CueEngine::finish(Gesture gesture, CueSound sound, CueAction action, const HUDContent &content, bool counts)
{
    // Recorded for failures and for Nothing as well, with the capsule's title as the result.
    m_lastGesture = LastGesture{gesture, sound, action, content.title, m_clock.now()};
    Q_EMIT changed();
    if (action == CueAction::Nothing)
        return;
    if (counts)
        m_stats.record(1);
    // Failures are shown too, though not counted, so the user sees why nothing happened.
    if (action != CueAction::SleepDisplay && m_deps.showHUD)
        m_deps.showHUD(content);
}
