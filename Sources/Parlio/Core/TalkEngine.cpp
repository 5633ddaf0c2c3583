/*
 * Follows calls from first sighting to saved record. A slow poll looks for a call app among the
 * sound clients and begins, updates or ends the live call; while one is live, a faster tick takes
 * both levels, feeds the meter and copies its tally out. Each way a call can end goes through
 * endCall, which stops the captures and keeps the record if the call was long enough. Records wait
 * in m_unsaved until the history file has accepted them.
 */
#include "TalkEngine.h"

#include "AudioSystem.h"
#include "SettingsStore.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString pausedKey = u"Paused"_s;
const QString showShareKey = u"ShowShareInMenuBar"_s;
const QString nudgeKey = u"NudgeAt"_s;
const QString browsersKey = u"IncludeBrowsers"_s;
constexpr double saveRetrySeconds = 0.2;
}

TalkEngine::TalkEngine(const QString &supportDirectory, SettingsStore &settings, Dependencies dependencies,
                       QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_settings(settings)
    , m_store(QDir(supportDirectory).filePath(u"calls.json"_s))
{
    // The folder is made before the history is loaded from it or written to it. Nothing is
    // measured until start.
    QDir().mkpath(supportDirectory);
    m_paused = m_settings.boolValue(pausedKey, false);
    m_showsShare = m_settings.boolValue(showShareKey, true);
    m_nudgeAt = int(m_settings.integer(nudgeKey, 60));
    m_includesBrowsers = m_settings.boolValue(browsersKey, true);
    m_micAccess = m_deps.micAuthorization();
    m_history = m_store.load();
}

TalkEngine::~TalkEngine()
{
    *m_alive = false;
}

void TalkEngine::setPaused(bool paused)
{
    m_paused = paused;
    m_settings.setValue(pausedKey, paused);
    Q_EMIT changed();
    // Ending the call here saves it at once instead of at the next poll. Resuming begins nothing
    // itself; the next poll finds the call.
    if (paused)
        endCall();
}

void TalkEngine::setShowsShareInMenuBar(bool shows)
{
    m_showsShare = shows;
    m_settings.setValue(showShareKey, shows);
    Q_EMIT changed();
}

void TalkEngine::setNudgeAt(int percent)
{
    m_nudgeAt = percent;
    m_settings.setValue(nudgeKey, percent);
    Q_EMIT changed();
}

void TalkEngine::setIncludesBrowsers(bool includes)
{
    // Takes effect at the next poll. A browser call under way goes on, as the detector still
    // accepts the active app.
    m_includesBrowsers = includes;
    m_settings.setValue(browsersKey, includes);
    Q_EMIT changed();
}

void TalkEngine::start()
{
    if (!m_deps.runsTimers || m_polling)
        return;
    m_polling = true;
    schedulePoll();
    poll();
}

void TalkEngine::schedulePoll()
{
    m_pollTimer = m_deps.scheduler->after(pollSeconds, [this] {
        // The next poll is booked before this one runs, so a stop triggered by a changed signal
        // cancels the new timer. Booked afterwards, it would outlive the stop. The tick does the
        // same.
        schedulePoll();
        poll();
    });
}

void TalkEngine::scheduleTick()
{
    m_tickTimer = m_deps.scheduler->after(tickSeconds, [this] {
        scheduleTick();
        tick();
    });
}

void TalkEngine::stop()
{
    m_polling = false;
    m_pollTimer.cancel();
    endCall();
}

void TalkEngine::poll()
{
    m_micAccess = m_deps.micAuthorization();
    Q_EMIT changed();
    if (m_paused || m_micAccess != MicAccess::Allowed) {
        endCall();
        return;
    }
    const std::vector<AudioProcess> processes = m_deps.processes();
    // The app is copied because endCall below empties m_live.
    const std::optional<CallApp> active = m_live ? std::optional(m_live->app) : std::nullopt;
    const auto sighting = CallDetector::sight(processes, active, m_includesBrowsers, m_deps.ownPID);
    if (!sighting) {
        endCall();
        return;
    }
    // A different app means a different call: the old one is closed and recorded before the new
    // one resets the meter.
    if (!m_live || sighting->app != m_live->app) {
        endCall();
        beginCall(*sighting);
    }
    if (sighting->micOpen) {
        m_micClosedSince.reset();
    } else {
        const QDateTime now = m_deps.now();
        if (!m_micClosedSince)
            m_micClosedSince = now;
        // The closed time runs from the first poll that saw it and starts over whenever the
        // microphone opens. Once the call has ended here there is no active app, so the same app
        // must record again to be seen.
        if (double(m_micClosedSince->msecsTo(now)) / 1000.0 >= micClosedLimit) {
            endCall();
            return;
        }
    }
    m_meter.micOpen = sighting->micOpen;
    if (m_live)
        m_live->micOpen = sighting->micOpen;
    const QSet<quint32> seen(sighting->processes.begin(), sighting->processes.end());
    // Compared as sets, so a new order of the same clients does not restart the capture. After
    // beginCall the sets already agree.
    if (seen != m_callProcesses)
        listen(sighting->processes);
    Q_EMIT changed();
}

void TalkEngine::beginCall(const CallSighting &sighting)
{
    m_meter = TalkMeter();
    m_micClosedSince.reset();
    m_lastError.reset();
    m_live = LiveCall{sighting.app, m_deps.now(), {}, false, false, true};
    m_mic = m_deps.makeMic();
    // A capture that fails does not stop the call: its side reads 0 and the error is shown. An
    // error from listen replaces this one.
    if (const auto error = m_mic->start())
        m_lastError = error;
    listen(sighting.processes);
    if (m_deps.runsTimers)
        scheduleTick();
    Q_EMIT changed();
}

void TalkEngine::listen(const std::vector<quint32> &processes)
{
    if (m_call)
        m_call->stop();
    m_callProcesses = QSet<quint32>(processes.begin(), processes.end());
    m_call = m_deps.makeCall(processes);
    if (const auto error = m_call->start())
        m_lastError = error;
}

void TalkEngine::tick()
{
    if (!m_live)
        return;
    const float mic = m_mic ? m_mic->take() : 0.0f;
    const float call = m_call ? m_call->take() : 0.0f;
    m_meter.feed({mic, call});
    m_live->tally = m_meter.tally;
    m_live->youTalking = m_meter.youTalking;
    m_live->othersTalking = m_meter.othersTalking;
    Q_EMIT changed();
}

void TalkEngine::endCall()
{
    // The timer and captures are released even when no call is live, so this can be called at any
    // time.
    m_tickTimer.cancel();
    if (m_mic)
        m_mic->stop();
    if (m_call)
        m_call->stop();
    m_mic.reset();
    m_call.reset();
    m_callProcesses.clear();
    if (!m_live)
        return;
    // m_live is emptied before anything is saved, so listeners signalled during the save see no
    // call and a nested endCall returns early.
    const LiveCall ended = *std::exchange(m_live, std::nullopt);
    const TalkMeter::Tally &t = ended.tally;
    // Tallies add 0.1 per tick in floating point: 600 ticks read a hair under 60.
    constexpr double slack = 1e-6;
    // A call of 90 s with 12 s of you and 9 s of others is kept; with 12 s and 7 s it is dropped.
    if (t.elapsed + slack >= 60 && t.you + t.others + slack >= 20) {
        const CallRecord record{QUuid::createUuid(), ended.app.name, ended.start, t};
        m_history.append(record);
        if (m_history.size() > CallHistory::maximumRecords)
            m_history.remove(0, m_history.size() - CallHistory::maximumRecords);
        m_unsaved.append(record);
        save();
    }
    Q_EMIT changed();
}

void TalkEngine::save()
{
    m_saveRetry.cancel();
    CallHistoryFile::Result result = CallHistoryFile::Result::Saved;
    // A pending clear goes first, and while it fails nothing is appended, since clearing later
    // would wipe the new records too.
    if (m_clearPending) {
        result = m_store.clear();
        if (result == CallHistoryFile::Result::Saved)
            m_clearPending = false;
    }
    if (result == CallHistoryFile::Result::Saved && !m_unsaved.isEmpty()) {
        QList<CallRecord> merged;
        result = m_store.append(m_unsaved, merged);
        if (result == CallHistoryFile::Result::Saved) {
            m_unsaved.clear();
            // The list in memory gives way to the merged one from the file.
            m_history = merged;
            Q_EMIT changed();
        }
    }
    // Another Parlio is writing: try again shortly rather than wait for its lock here.
    if (result == CallHistoryFile::Result::Busy && m_deps.scheduler)
        m_saveRetry = m_deps.scheduler->after(saveRetrySeconds, [this] { save(); });
}

void TalkEngine::requestMicAccess()
{
    std::weak_ptr<bool> alive = m_alive;
    m_deps.requestMic([this, alive](bool) {
        QMetaObject::invokeMethod(this, [this, alive] {
            if (alive.lock())
                refreshMicAccess();
        }, Qt::QueuedConnection);
    });
}

void TalkEngine::refreshMicAccess()
{
    m_micAccess = m_deps.micAuthorization();
    Q_EMIT changed();
}

std::optional<CallRecord> TalkEngine::lastCall() const
{
    if (m_history.isEmpty())
        return std::nullopt;
    return m_history.back();
}

CallSummary TalkEngine::summary(int lastDays) const
{
    return CallHistory::summary(m_history, m_deps.now(), lastDays);
}

void TalkEngine::clearHistory()
{
    m_history.clear();
    // Records still waiting to be written go too, or the next save would bring them back after the
    // clear. The list empties at once even if the file is busy and its clearing is retried.
    m_unsaved.clear();
    m_clearPending = true;
    save();
    Q_EMIT changed();
}
