#pragma once

#include "CallHistory.h"
#include "CallSighting.h"
#include "LevelSources.h"
#include "Scheduler.h"
#include "TalkMeter.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SettingsStore;

// Watches for calls once a second, meters a call ten times a second, and keeps the history of
// the calls worth keeping (at least 60 s long with 20 s of talk).
class TalkEngine : public QObject
{
    Q_OBJECT

public:
    enum class MicAccess { Allowed, NotDetermined, Denied };

    struct LiveCall
    {
        CallApp app;
        QDateTime start;
        TalkMeter::Tally tally;
        bool youTalking = false;
        bool othersTalking = false;
        bool micOpen = true;

        friend bool operator==(const LiveCall &, const LiveCall &) = default;
    };

    // Everything the engine reaches outside itself.
    struct Dependencies
    {
        std::function<std::vector<AudioProcess>()> processes;
        std::function<std::unique_ptr<LevelSource>()> makeMic;
        std::function<std::unique_ptr<LevelSource>(const std::vector<quint32> &)> makeCall;
        std::function<MicAccess()> micAuthorization = [] { return MicAccess::Allowed; };
        std::function<void(std::function<void(bool)>)> requestMic = [](std::function<void(bool)> done) { done(true); };
        qint64 ownPID = 0;
        std::function<QDateTime()> now;
        // The desktop's sound settings: their name (nothing when none is installed), and starting them.
        std::function<std::optional<QString>()> soundSettingsName = [] { return std::optional<QString>(); };
        std::function<bool()> openSoundSettings = [] { return false; };
        Scheduler *scheduler = nullptr; // where the poll and tick timers run
        bool runsTimers = true;         // false: the caller drives poll() and tick()
    };

    static constexpr double pollSeconds = 1.0;
    static constexpr double tickSeconds = 0.1;
    static constexpr double micClosedLimit = 120;

    TalkEngine(const QString &supportDirectory, SettingsStore &settings, Dependencies dependencies,
               QObject *parent = nullptr);
    ~TalkEngine() override;

    const std::optional<LiveCall> &live() const { return m_live; }
    const QList<CallRecord> &history() const { return m_history; }
    MicAccess micAccess() const { return m_micAccess; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    bool isPaused() const { return m_paused; }
    bool showsShareInMenuBar() const { return m_showsShare; }
    int nudgeAt() const { return m_nudgeAt; }
    bool includesBrowsers() const { return m_includesBrowsers; }
    QString storePath() const { return m_store.path(); }
    QDateTime now() const { return m_deps.now(); }
    std::optional<QString> soundSettingsName() const { return m_deps.soundSettingsName(); }
    bool openSoundSettings() { return m_deps.openSoundSettings(); }

    void setPaused(bool paused);
    void setShowsShareInMenuBar(bool shows);
    void setNudgeAt(int percent);
    void setIncludesBrowsers(bool includes);

    void start();
    void stop();
    void poll();
    void tick();
    void endCall();
    void requestMicAccess();
    void refreshMicAccess();

    std::optional<CallRecord> lastCall() const;
    CallSummary summary(int lastDays) const;
    void clearHistory();

Q_SIGNALS:
    void changed();

private:
    void beginCall(const CallSighting &sighting);
    void listen(const std::vector<quint32> &processes);
    void schedulePoll();
    void scheduleTick();
    // Writes what waits to be written; another Parlio holding the file is waited out on the scheduler.
    void save();

    Dependencies m_deps;
    SettingsStore &m_settings;
    CallHistoryFile m_store;
    std::optional<LiveCall> m_live;
    QList<CallRecord> m_history;
    MicAccess m_micAccess = MicAccess::Allowed;
    std::optional<QString> m_lastError;
    bool m_paused = false;
    bool m_showsShare = true;
    int m_nudgeAt = 60;
    bool m_includesBrowsers = true;
    TalkMeter m_meter;
    std::unique_ptr<LevelSource> m_mic;
    std::unique_ptr<LevelSource> m_call;
    QSet<quint32> m_callProcesses;
    std::optional<QDateTime> m_micClosedSince;
    bool m_polling = false;
    ScheduledCall m_pollTimer;
    ScheduledCall m_tickTimer;
    // Saving: records not yet on disk, and whether the file must be emptied first.
    QList<CallRecord> m_unsaved;
    bool m_clearPending = false;
    ScheduledCall m_saveRetry;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
