#pragma once

#include "CallDetection.h"
#include "MuteController.h"
#include "MuteEvents.h"
#include "QuilloStats.h"
#include "Scheduler.h"
#include "SoundListener.h"
#include "SoundRules.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class Clock;
class MicMuter;
class SessionEvents;
class SettingsStore;
struct AudioProcess;

// The heart of the muter. Once a second it looks at who uses the microphone, decides whether a
// call is on (or listens all the time, if the user chose so), keeps a listener on the device to
// guard, and mutes that device for the hold time when the rules hear a matching sound. It
// supervises the listener (restarted when deaf, retried after a failed start), owns the tool's
// settings, and gives the device back on sleep, on stop and at quit.
class MuteEngine : public QObject
{
    Q_OBJECT

public:
    enum class MicAccess { Allowed, NotDetermined, Denied };
    enum class ListenMode { DuringCalls, Always };

    struct Status
    {
        enum class Kind { Listening, Paused, Waiting, NoMicrophone };
        Kind kind = Kind::Waiting;
        std::optional<QString> app; // Listening: the call app, "an app using the mic", or none
        QString device;             // Listening: the device's name

        friend bool operator==(const Status &, const Status &) = default;
    };

    struct LiveLabel
    {
        QString label;
        double confidence = 0;
        friend bool operator==(const LiveLabel &, const LiveLabel &) = default;
    };

    // The hold times offered and accepted from the settings, in seconds.
    static const std::vector<double> &holdChoices();

    // The outside world, each part replaceable in tests.
    struct Dependencies
    {
        std::function<std::vector<AudioProcess>()> processes;
        std::function<std::vector<AudioDeviceInfo>(const std::vector<quint32> &)> inputDevices;
        std::function<std::optional<AudioDeviceInfo>()> defaultInput;
        std::function<std::unique_ptr<SoundListener>(const AudioDeviceInfo &)> makeListener;
        std::function<std::unique_ptr<MicMuter>()> makeMuter;
        std::function<MicAccess()> micAuthorization = [] { return MicAccess::Allowed; };
        std::function<void(std::function<void(bool)>)> requestMic = [](std::function<void(bool)> done) { done(true); };
        qint64 ownPID = -1;
        const Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        SessionEvents *session = nullptr; // sleep and wake; none: not followed
        // False: no timers and no sleep observers; the test drives poll() and tick() by hand.
        bool runsTimers = true;
    };

    MuteEngine(SettingsStore &defaults, Dependencies dependencies, QObject *parent = nullptr);
    ~MuteEngine() override;

    void start();
    void stop();
    // At quit: gives the device back and stops listening; timers and observers are left alone.
    void shutdown();
    void requestMicAccess();
    void refreshMicAccess();
    void poll();
    // One fire of the hold timer (driven by hand when timers do not run).
    void tickHold();

    const Status &status() const { return m_status; }
    bool isMuted() const { return m_isMuted; }
    const std::vector<MuteEvent> &events() const { return m_events.events(); }
    MicAccess micAccess() const { return m_micAccess; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    const std::vector<LiveLabel> &liveLabels() const { return m_liveLabels; }
    bool isProtecting() const { return m_isProtecting; }
    const std::optional<MicUser> &micUser() const { return m_micUser; }
    QuilloStats &stats() { return m_stats; }
    // A microphone stays muted by a run that ended without giving it back (see MuteController).
    bool micLeftMuted() const { return !m_controller->leftMuted().empty(); }
    // The user asks for it back.
    void unmuteLeftMuted() { m_controller->giveBackLeftMuted(); }

    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused);
    const std::set<SoundGroup> &enabledGroups() const { return m_enabledGroups; }
    void setEnabledGroups(const std::set<SoundGroup> &groups);
    double holdSeconds() const { return m_holdSeconds; }
    void setHoldSeconds(double seconds);
    ListenMode mode() const { return m_mode; }
    void setMode(ListenMode mode);
    bool liveCheck() const { return m_liveCheck; }
    void setLiveCheck(bool on);

    std::map<SoundKind, qint64> counts(const QDateTime &date) const { return m_events.counts(date); }
    qint64 todayTotal() const { return m_events.todayTotal(); }
    QString todayBreakdown() const { return m_events.todayBreakdown(); }

    MuteController &controller() { return *m_controller; }

Q_SIGNALS:
    void changed();

private:
    void startListening(const AudioDeviceInfo &device);
    void stopListening();
    bool isDeaf(const SoundListener &listener) const;
    void handle(const SoundFrame &frame);
    void settle(const SoundFrame &frame, const Detection &detection);
    void syncMuted();
    void releaseDevice(); // controller.release(), endEvent(), syncMuted()
    void schedulePoll();
    void scheduleHold();
    QDateTime now() const;

    SettingsStore &m_defaults;
    Dependencies m_deps;
    QuilloStats m_stats;
    MuteEvents m_events;
    std::unique_ptr<MicMuter> m_muter;
    std::unique_ptr<MuteController> m_controller;

    Status m_status;
    bool m_isMuted = false;
    MicAccess m_micAccess = MicAccess::Allowed;
    std::optional<QString> m_lastError;
    std::vector<LiveLabel> m_liveLabels;
    bool m_isPaused = false;
    std::set<SoundGroup> m_enabledGroups;
    double m_holdSeconds = 1.5;
    ListenMode m_mode = ListenMode::DuringCalls;
    bool m_liveCheck = false;

    std::optional<AudioDeviceInfo> m_listeningDevice;
    std::optional<MicUser> m_micUser;
    bool m_isProtecting = false;
    std::unique_ptr<SoundListener> m_listener;
    QDateTime m_listenStartedAt;
    int m_deafRestarts = 0;
    QDateTime m_retryAt;
    ScheduledCall m_pollTimer;
    ScheduledCall m_holdTimer;
    bool m_started = false;
    QList<QMetaObject::Connection> m_sleepObservers;

    // The sound that began the newest mute while the windows that share at least half of its first
    // window's audio are still heard: what each of them detected, added up by kind, names the mute.
    struct Settling
    {
        QUuid event;
        double until = 0; // stream time of the last window that shares half of the first
        std::map<SoundKind, double> evidence;
    };
    std::optional<Settling> m_settling;
};
