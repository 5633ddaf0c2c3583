#include "MuteEngine.h"

#include "AudioSystem.h"
#include "Clock.h"
#include "IgnoredAudioUsers.h"
#include "MuteState.h"
#include "SessionEvents.h"
#include "SettingsStore.h"

#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString pausedKey = u"Paused"_s;
const QString groupsKey = u"SoundGroups"_s;
const QString holdKey = u"HoldSeconds"_s;
const QString modeKey = u"ListenMode"_s;
constexpr double pollSeconds = 1.0;
constexpr double holdTickSeconds = 0.1;
// A classifier window is 0.975 s long: the windows that end within half of that after the one
// that began a mute hear at least half of what it heard. A window that ends later hears mostly
// what came after the sound (a cough's gasp or moan, a dog's whine) and has no say in naming it.
constexpr double settleSeconds = 0.4875;
constexpr double deafAfterSeconds = 2.0;
constexpr qint64 retryAfterSeconds = 10;
constexpr int deafStreakShown = 3;
constexpr int liveLabelCount = 4;
}

const std::vector<double> &MuteEngine::holdChoices()
{
    static const std::vector<double> choices{1, 1.5, 2, 3};
    return choices;
}

MuteEngine::MuteEngine(SettingsStore &defaults, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_deps(std::move(dependencies))
    , m_stats(defaults, *m_deps.clock)
    , m_events(defaults, *m_deps.clock, m_stats)
    , m_muter(m_deps.makeMuter())
    , m_controller(std::make_unique<MuteController>(*m_muter, defaults, *m_deps.clock))
{
    m_isPaused = defaults.boolValue(pausedKey, false);
    if (const auto names = defaults.stringList(groupsKey)) {
        for (const QString &name : *names)
            if (const auto group = Sound::groupFromRaw(name))
                m_enabledGroups.insert(*group);
    } else {
        m_enabledGroups.insert(Sound::allGroups().begin(), Sound::allGroups().end());
    }
    const QJsonValue hold = defaults.value(holdKey);
    if (hold.isDouble()
        && std::find(holdChoices().begin(), holdChoices().end(), hold.toDouble()) != holdChoices().end())
        m_holdSeconds = hold.toDouble();
    m_mode = defaults.string(modeKey) == u"always"_s ? ListenMode::Always : ListenMode::DuringCalls;
    m_micAccess = m_deps.micAuthorization();
    m_controller->setHold(m_holdSeconds);

    // Writes are answered later: a silencing that failed ends the hold on its own.
    connect(m_controller.get(), &MuteController::muteFailed, this, [this](const QString &uid) {
        const QString name = m_listeningDevice && m_listeningDevice->uid == uid ? m_listeningDevice->name : uid;
        m_lastError = u"Couldn't mute "_s + name + u"."_s;
        m_events.end();
        syncMuted();
        Q_EMIT changed();
    });
    connect(m_controller.get(), &MuteController::changed, this, [this] {
        // The user took the device back during the hold: the mute is over.
        if (!m_controller->isMuted())
            m_events.end();
        syncMuted();
        Q_EMIT changed();
    });
    connect(m_controller.get(), &MuteController::leftMutedChanged, this, &MuteEngine::changed);
    connect(&m_stats, &QuilloStats::changed, this, &MuteEngine::changed);
}

MuteEngine::~MuteEngine()
{
    m_pollTimer.cancel();
    m_holdTimer.cancel();
    stopListening();
}

QDateTime MuteEngine::now() const
{
    return m_deps.clock->now();
}

void MuteEngine::start()
{
    if (m_started)
        return;
    m_started = true;
    m_controller->recoverFromCrash();
    if (!m_deps.runsTimers) {
        poll();
        return;
    }
    schedulePoll();
    if (m_deps.session) {
        m_sleepObservers.append(connect(m_deps.session, &SessionEvents::willSleep, this, [this] {
            releaseDevice();
            stopListening();
            Q_EMIT changed();
        }));
        m_sleepObservers.append(connect(m_deps.session, &SessionEvents::didWake, this, &MuteEngine::poll));
    }
    poll();
}

void MuteEngine::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_pollTimer.cancel();
    for (const QMetaObject::Connection &observer : std::as_const(m_sleepObservers))
        disconnect(observer);
    m_sleepObservers.clear();
    releaseDevice();
    stopListening();
    m_status = Status{};
    Q_EMIT changed();
}

void MuteEngine::shutdown()
{
    releaseDevice();
    stopListening();
    Q_EMIT changed();
}

void MuteEngine::requestMicAccess()
{
    QPointer<MuteEngine> engine(this);
    m_deps.requestMic([engine](bool) {
        // The answer may come on any thread.
        QMetaObject::invokeMethod(
            engine.data(),
            [engine] {
                // The poll reads the new access itself, so that it sees it change and says so.
                if (engine)
                    engine->poll();
            },
            Qt::QueuedConnection);
    });
}

void MuteEngine::refreshMicAccess()
{
    m_micAccess = m_deps.micAuthorization();
    Q_EMIT changed();
}

void MuteEngine::releaseDevice()
{
    m_controller->release();
    m_events.end();
    syncMuted();
}

void MuteEngine::poll()
{
    // What a poll can change that the views show. A poll that finds the engine idle as it was
    // says nothing: every view re-reads all it shows on a change, and doing that each second
    // while nothing happens only costs the machine (each read of today's counts asks the time
    // zone again).
    const auto shown = [this] {
        return std::tuple(m_micAccess, m_status, m_micUser, m_isProtecting, m_isMuted, m_lastError, m_listeningDevice,
                          m_listener != nullptr, m_liveLabels);
    };
    const auto before = shown();
    const auto changedSince = [&] { return shown() != before; };

    m_micAccess = m_deps.micAuthorization();
    if (m_micAccess != MicAccess::Allowed) {
        m_isProtecting = false;
        releaseDevice();
        stopListening();
        m_status = Status{m_isPaused ? Status::Kind::Paused : Status::Kind::Waiting, {}, {}};
        if (changedSince())
            Q_EMIT changed();
        return;
    }

    const std::vector<AudioProcess> processes = m_deps.processes();
    m_micUser = CallDetector::micUser(processes, m_deps.ownPID);
    std::vector<AudioDeviceInfo> candidates;
    if (m_micUser)
        candidates = m_deps.inputDevices(m_micUser->processes);
    const std::optional<AudioDeviceInfo> fallback = m_deps.defaultInput();
    std::optional<AudioDeviceInfo> device = candidates.empty() ? fallback : std::optional(candidates.front());

    const bool active = !m_isPaused && (m_mode == ListenMode::Always || m_micUser.has_value());
    if (m_isPaused) {
        m_status = Status{Status::Kind::Paused, {}, {}};
    } else if (!active) {
        m_status = Status{Status::Kind::Waiting, {}, {}};
    } else if (!device) {
        m_status = Status{Status::Kind::NoMicrophone, {}, {}};
    } else {
        std::optional<QString> app;
        if (m_micUser)
            app = m_micUser->app ? m_micUser->app->name : u"an app using the mic"_s;
        m_status = Status{Status::Kind::Listening, app, device->name};
    }

    if (active && device) {
        m_isProtecting = true;
    } else {
        m_isProtecting = false;
        releaseDevice();
        if (!(m_liveCheck && device)) {
            stopListening();
            if (changedSince())
                Q_EMIT changed();
            return;
        }
    }

    // Keep a healthy listener on the device.
    bool restart = true;
    if (m_listener && m_listeningDevice && m_listeningDevice->uid == device->uid) {
        if (!isDeaf(*m_listener)) {
            if (m_listener->heard().isValid()) {
                if (m_deafRestarts >= deafStreakShown)
                    m_lastError.reset();
                m_deafRestarts = 0;
            }
            restart = false;
        } else {
            ++m_deafRestarts;
            if (m_deafRestarts >= deafStreakShown)
                m_lastError = u"Can't hear "_s + device->name + u". Sordiva keeps trying."_s;
        }
    }
    if (restart && m_retryAt.isValid() && now() < m_retryAt && m_listeningDevice
        && m_listeningDevice->uid == device->uid)
        restart = false; // a failed start on this device waits for its retry time
    if (restart) {
        releaseDevice();
        startListening(*device);
    }
    if (m_listener)
        m_listener->setCallIsPlaying(m_micUser.has_value() && anotherIsPlaying(processes, m_deps.ownPID));
    Q_EMIT changed();
}

bool MuteEngine::isDeaf(const SoundListener &listener) const
{
    const QDateTime heard = listener.heard();
    const QDateTime reference = heard.isValid() ? heard : m_listenStartedAt;
    if (!reference.isValid())
        return false;
    return reference.msecsTo(now()) >= qint64(deafAfterSeconds * 1000);
}

void MuteEngine::startListening(const AudioDeviceInfo &device)
{
    stopListening();
    std::unique_ptr<SoundListener> listener = m_deps.makeListener(device);
    listener->onFrame = [this](const SoundFrame &frame) { handle(frame); };
    listener->onStop = [this] {
        // The listener stopped by itself: the next poll starts a new one.
        m_listener.reset();
        m_listeningDevice.reset();
        Q_EMIT changed();
    };
    m_listeningDevice = device;
    if (const auto error = listener->start()) {
        m_lastError = error->description();
        m_retryAt = now().addSecs(retryAfterSeconds);
        return;
    }
    m_listener = std::move(listener);
    m_listenStartedAt = now();
    if (m_deafRestarts < deafStreakShown)
        m_lastError.reset();
    m_retryAt = QDateTime();
}

void MuteEngine::stopListening()
{
    if (m_listener)
        m_listener->stop();
    m_listener.reset();
    m_listeningDevice.reset();
    m_listenStartedAt = QDateTime();
    m_liveLabels.clear();
    // A new listener's windows are timed on a clock of their own.
    m_settling.reset();
}

void MuteEngine::handle(const SoundFrame &frame)
{
    if (m_liveCheck) {
        m_liveLabels.clear();
        for (const SoundFrame::Ranked &ranked : frame.top(liveLabelCount))
            m_liveLabels.push_back({ranked.label, ranked.confidence});
        Q_EMIT changed();
    }
    if (!m_isProtecting || !m_listeningDevice)
        return;
    const std::optional<Detection> detection = SoundRules::detect(frame, m_enabledGroups);
    if (!detection)
        return;
    const QString name = m_listeningDevice->name;
    const bool wasMuted = m_controller->isMuted();
    switch (m_controller->detected(m_listeningDevice->uid)) {
    case MuteController::Outcome::Muted: {
        const QUuid newest = events().empty() ? QUuid() : events().front().id;
        m_events.begin(detection->kind);
        m_lastError.reset();
        // A new event (not a mute merged into the one before) starts settling its kind.
        if (events().front().id != newest)
            m_settling = Settling{events().front().id, frame.time + settleSeconds, {}};
        settle(frame, *detection);
        break;
    }
    case MuteController::Outcome::Extended:
        settle(frame, *detection);
        break;
    case MuteController::Outcome::Skipped:
        if (wasMuted)
            m_events.end();
        break;
    case MuteController::Outcome::NoControl:
        m_lastError = name + u" has no mute or volume control that apps can change, so Sordiva can't mute it."_s;
        break;
    case MuteController::Outcome::Failed:
        m_lastError = u"Couldn't mute "_s + name + u"."_s;
        break;
    }
    syncMuted();
    Q_EMIT changed();
}

void MuteEngine::settle(const SoundFrame &frame, const Detection &detection)
{
    // The mute begins on the first window that hears one of our sounds, but that window may hold
    // only the start of it: a cough's onset can score as a sneeze or a cry. The windows that
    // share most of its audio hear the same sound more fully, so the kind they detect most strongly, added
    // over all of them, names the mute; on a tie the kind named first stays.
    if (!m_settling || events().empty() || events().front().id != m_settling->event || frame.time > m_settling->until) {
        m_settling.reset();
        return;
    }
    m_settling->evidence[detection.kind] += detection.confidence;
    const std::map<SoundKind, double> &evidence = m_settling->evidence;
    SoundKind named = events().front().kind;
    const auto first = evidence.find(named);
    double best = first == evidence.end() ? 0.0 : first->second;
    for (const auto &[kind, sum] : evidence)
        if (sum > best) {
            named = kind;
            best = sum;
        }
    m_events.rename(named);
}

void MuteEngine::syncMuted()
{
    m_isMuted = m_controller->isMuted();
    if (m_isMuted && m_deps.runsTimers && !m_holdTimer.isActive())
        m_holdTimer = m_deps.scheduler->after(holdTickSeconds, [this] { tickHold(); });
    else if (!m_isMuted)
        m_holdTimer.cancel();
}

void MuteEngine::tickHold()
{
    const MuteController::TickOutcome outcome = m_controller->tick();
    if (outcome == MuteController::TickOutcome::Released || outcome == MuteController::TickOutcome::TookOver)
        m_events.end();
    syncMuted();
    Q_EMIT changed();
}

void MuteEngine::schedulePoll()
{
    m_pollTimer = m_deps.scheduler->after(pollSeconds, [this] {
        schedulePoll();
        poll();
    });
}

void MuteEngine::setPaused(bool paused)
{
    m_isPaused = paused;
    m_defaults.setValue(pausedKey, paused);
    // A stopped engine stays stopped: a setting changed while the tool is off starts nothing.
    if (m_started)
        poll();
    Q_EMIT changed();
}

void MuteEngine::setEnabledGroups(const std::set<SoundGroup> &groups)
{
    m_enabledGroups = groups;
    QStringList names;
    for (SoundGroup group : groups)
        names.append(Sound::rawValue(group));
    names.sort();
    m_defaults.setValue(groupsKey, QJsonArray::fromStringList(names));
    Q_EMIT changed();
}

void MuteEngine::setHoldSeconds(double seconds)
{
    m_holdSeconds = seconds;
    m_defaults.setValue(holdKey, seconds);
    m_controller->setHold(seconds);
    Q_EMIT changed();
}

void MuteEngine::setMode(ListenMode mode)
{
    m_mode = mode;
    m_defaults.setValue(modeKey, mode == ListenMode::Always ? u"always"_s : u"duringCalls"_s);
    if (m_started)
        poll();
    Q_EMIT changed();
}

void MuteEngine::setLiveCheck(bool on)
{
    const bool changedValue = m_liveCheck != on;
    m_liveCheck = on;
    if (!on)
        m_liveLabels.clear();
    if (changedValue && m_started)
        poll();
    Q_EMIT changed();
}
