#pragma once

#include "Actions.h"
#include "CueTypes.h"
#include "QuilloStats.h"
#include "Scheduler.h"

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AudioProcess;
class Clock;
class SettingsStore;

// The microphone listener as the engine drives it.
class CueListening
{
public:
    using OnEvent = std::function<void(const CueEvent &)>;

    virtual ~CueListening() = default;
    // Opens the microphone; events reach `onEvent` on the main thread. The sentence saying why it
    // could not start, nothing when it started (or was already running).
    virtual std::optional<QString> start(Sensitivity sensitivity, CueSound sound, OnEvent onEvent) = 0;
    virtual void stop() = 0;
    virtual void setTuning(Sensitivity sensitivity, CueSound sound) = 0;
    virtual void setMacIsPlaying(bool playing) = 0;
    virtual bool isRunning() const = 0;
};

// What the capsule on the screen shows for a gesture.
struct HUDContent
{
    QString symbol;
    QString title;
    QString detail;
    bool operator==(const HUDContent &) const = default;
};

// Tappora's engine: its settings, the once-a-second decision whether to listen, the listener it
// starts and stops, and what it does with each gesture the listener hears.
class CueEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn WRITE setOn NOTIFY changed FINAL)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY changed FINAL)
    Q_PROPERTY(bool micMutedByPlauda READ micMutedByPlauda NOTIFY changed FINAL)
    Q_PROPERTY(bool canPostEvents READ canPostEvents NOTIFY changed FINAL)

public:
    enum class MicAccess { Allowed, NotDetermined, Denied };

    struct Status
    {
        enum Kind { NeedsMic, MicDenied, Off, PausedLocked, PausedForCall, Failed, Listening };
        Kind kind = Off;
        QString text; // the app's name while paused for a call, the listener's sentence when failed
        bool operator==(const Status &) const = default;
    };

    struct Rejection
    {
        QString reason;
        int transients = 0;
        QDateTime date;
        bool operator==(const Rejection &) const = default;
    };

    struct LastGesture
    {
        Gesture gesture = Gesture::Double;
        CueSound sound = CueSound::Clap;
        CueAction action = CueAction::Nothing;
        QString result;
        QDateTime date;
        bool operator==(const LastGesture &) const = default;
    };

    // Everything the engine asks of the system, replaceable as a whole.
    struct Dependencies
    {
        std::function<std::unique_ptr<CueListening>()> makeListener;
        std::function<std::vector<AudioProcess>()> processes;
        std::function<QString(const AudioProcess &)> appName;
        qint64 ownPID = 0;
        std::function<MicAccess()> micAuthorization;
        // The answer may come on any thread.
        std::function<void(std::function<void(bool)>)> requestMic;
        std::function<bool()> postEventAccess;
        std::function<void()> requestPostEventAccess;
        // Calls the function with the names, on the receiver's thread.
        std::function<void(QObject *receiver, std::function<void(QStringList)>)> listShortcuts;
        std::function<void(const HUDContent &)> showHUD;
        // Starts following the screen: the function gets true when it locks or sleeps, false
        // when it unlocks or wakes. Returns the function that stops following it.
        std::function<std::function<void()>(std::function<void(bool locked)>)> watchScreen;
        bool runsTimers = true;
    };

    CueEngine(SettingsStore &defaults, ActionPerformer &performer, const Clock &clock, Scheduler &scheduler,
              Dependencies deps, QObject *parent = nullptr);
    ~CueEngine() override;

    // Settings; every assignment writes through, also of the same value.
    bool isOn() const { return m_isOn; }
    void setOn(bool on);
    CueAction doubleAction() const { return m_doubleAction; }
    void setDoubleAction(CueAction action);
    CueAction tripleAction() const { return m_tripleAction; }
    void setTripleAction(CueAction action);
    QString doubleShortcut() const { return m_doubleShortcut; }
    void setDoubleShortcut(const QString &name);
    QString tripleShortcut() const { return m_tripleShortcut; }
    void setTripleShortcut(const QString &name);
    Sensitivity sensitivity() const { return m_sensitivity; }
    void setSensitivity(Sensitivity sensitivity);
    CueSound sound() const { return m_sound; }
    void setSound(CueSound sound);
    bool pausesDuringCalls() const { return m_pausesDuringCalls; }
    void setPausesDuringCalls(bool pauses);
    bool pausesWhenLocked() const { return m_pausesWhenLocked; }
    void setPausesWhenLocked(bool pauses);

    const Status &status() const { return m_status; }
    MicAccess micAccess() const { return m_micAccess; }
    bool canPostEvents() const { return m_canPostEvents; }
    void setCanPostEvents(bool can);
    const std::vector<QDateTime> &recentTransients() const { return m_recentTransients; }
    const std::optional<LastGesture> &lastGesture() const { return m_lastGesture; }
    const std::optional<Rejection> &lastRejection() const { return m_lastRejection; }
    const QStringList &shortcuts() const { return m_shortcuts; }
    void setShortcuts(const QStringList &names);
    bool micMutedByPlauda() const { return m_micMutedByPlauda; }
    void setMicMutedByPlauda(bool muted);
    bool screenLocked() const { return m_screenLocked; }

    QuilloStats &stats() { return m_stats; }
    const Clock &clock() const { return m_clock; }
    const Dependencies &deps() const { return m_deps; }
    ActionPerformer &performer() { return m_performer; }

    void start();
    void stop();
    void poll();
    void refreshAccess();
    void requestMicAccess();
    // Gives the microphone back ("Unmute") and follows the muter's record.
    void unmute();
    // Gives back, as the tool stops or quits, a mute this run made; a mute held from an earlier
    // run stays for the user to give back.
    void releaseMic();

    QString statusTitle() const;
    QString statusDetail() const;
    bool needsPostEventAccess() const;
    static QString verb(CueAction action, const QString &shortcut);

    void handle(const CueEvent &event);
    void perform(Gesture gesture, CueSound sound);
    CueAction action(Gesture gesture) const { return gesture == Gesture::Triple ? m_tripleAction : m_doubleAction; }
    QString shortcut(Gesture gesture) const { return gesture == Gesture::Triple ? m_tripleShortcut : m_doubleShortcut; }

Q_SIGNALS:
    void changed();

private:
    Status wantedStatus(const std::vector<AudioProcess> &processes) const;
    void setStatus(Status status);
    void schedulePoll();
    // Sets a setting, writes it to the store (also when unchanged), says so, then runs `then`.
    template<typename Value>
    void writeThrough(Value &field, Value value, const QString &key, const QJsonValue &stored,
                      void (CueEngine::*then)() = nullptr);
    void retune();
    void finish(Gesture gesture, CueSound sound, CueAction action, const HUDContent &content, bool counts);
    void followMuter();

    SettingsStore &m_defaults;
    ActionPerformer &m_performer;
    const Clock &m_clock;
    Scheduler &m_scheduler;
    Dependencies m_deps;
    QuilloStats m_stats;

    bool m_isOn = true;
    CueAction m_doubleAction = CueAction::PlayPause;
    CueAction m_tripleAction = CueAction::NextTrack;
    QString m_doubleShortcut;
    QString m_tripleShortcut;
    Sensitivity m_sensitivity = Sensitivity::Normal;
    CueSound m_sound = CueSound::Clap;
    bool m_pausesDuringCalls = true;
    bool m_pausesWhenLocked = true;
    Status m_status;
    MicAccess m_micAccess = MicAccess::Allowed;
    bool m_canPostEvents = false;
    std::vector<QDateTime> m_recentTransients;
    std::optional<LastGesture> m_lastGesture;
    std::optional<Rejection> m_lastRejection;
    QStringList m_shortcuts;
    bool m_micMutedByPlauda = false;
    bool m_screenLocked = false;

    std::unique_ptr<CueListening> m_listener;
    bool m_started = false;
    ScheduledCall m_timer;
    std::function<void()> m_unwatchScreen;
};
