#pragma once

#include "MuteState.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class Clock;
class SettingsStore;

// The process that made a mute: its number and when it started (in the kernel's clock ticks
// since boot), so a later process that got the same number is not taken for it.
struct MarkerOwner
{
    qint64 pid = -1;
    qint64 started = 0;

    static MarkerOwner current();
    // Whether that very process still runs.
    static bool isRunning(const MarkerOwner &owner);

    friend bool operator==(const MarkerOwner &, const MarkerOwner &) = default;
};

// What is needed to give a device back after a crash: kept in the settings store from just before
// a mute until the device is given back, or until it no longer shows that mute.
struct MuteMarker
{
    QString uid;
    MicState previous; // what is written back
    MicState applied;  // what silenced the device
    QDateTime since;   // when the mute began
    MarkerOwner owner;

    // {"uid", "previous", "applied", "since": seconds since 2001-01-01 00:00 UTC, "pid", "pidStarted"}
    QJsonObject toJson() const;
    static std::optional<MuteMarker> fromJson(const QJsonValue &value);

    friend bool operator==(const MuteMarker &, const MuteMarker &) = default;
};

// Turns "a matching sound was just heard on this device" into a short mute of the device, and
// gives the device back exactly as it was: with its mute switch where it has one, else by setting
// its volumes to zero. Further sounds move the end of the hold; a user who changes the device
// during a hold wins, and the controller stands aside for ten seconds.
//
// Writes are answered later (the sound server is never waited for), so `muted` means the
// silencing was sent; should it fail, the hold ends, the device is given back and muteFailed()
// says so. Every mute keeps a marker, one per device, under "MuteMarker" (the newest) and
// "MuteMarkers" (the others); a marker stays until a restoring write succeeded or the device no
// longer shows that mute, so a device that was away, or a server that was restarting, is given
// back later, when it shows up again.
//
// The user's own mute wins. While a hold runs, any change of the device that undoes the silencing
// hands the device to the user at once: the marker goes and nothing is written to it again. A
// marker left by a run that ended without giving its device back (a crash, a kill) is never
// written: that run could not see what the user did since, and a hand unmute followed by a hand
// mute looks exactly like its own mute. Such a marker is dropped, with no write, as soon as the
// device no longer shows that mute; until then the device is shown as left muted, and given back
// only when the user asks.
class MuteController : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Muted, Extended, Skipped, NoControl, Failed };
    enum class TickOutcome { Holding, Released, TookOver };

    struct Hold
    {
        QString uid;
        QDateTime until;
        MicState previous;
        MicState applied;
        QDateTime since;

        friend bool operator==(const Hold &, const Hold &) = default;
    };

    MuteController(MicMuter &muter, SettingsStore &defaults, const Clock &clock, QObject *parent = nullptr);
    // Another process's identity, for tests that play two programs sharing one store.
    void setOwner(MarkerOwner self, std::function<bool(const MarkerOwner &)> isRunning);

    double hold() const { return m_hold; }
    void setHold(double seconds) { m_hold = seconds; }
    bool isMuted() const { return m_active.has_value(); }
    const std::optional<Hold> &active() const { return m_active; }

    Outcome detected(const QString &uid);
    TickOutcome tick();
    // Ends the running hold now and gives the device back (unless the user changed it meanwhile).
    void release();
    // Gives back every device this program left muted and could not give back yet (it was away,
    // or the server refused), and drops the markers of programs that are gone whose device no
    // longer shows their mute. True when a restoring write was sent; its answer comes later.
    // Nothing while a hold runs. From then on, the markers are looked at again at every change.
    bool recoverFromCrash();
    // The markers of runs that ended without giving their device back, whose device is here and
    // still shows their mute: microphones left muted that only the user may unmute. Empty until
    // recoverFromCrash() has run, and while the device is being given back.
    std::vector<MuteMarker> leftMuted() const;
    // Gives those devices back because the user asked: each gets the state its marker holds, and
    // the marker goes once the write succeeded.
    void giveBackLeftMuted();

    // The marker under "MuteMarker"; nothing when none can be read.
    std::optional<MuteMarker> loadMarker() const;
    // Every readable marker, "MuteMarker" first.
    std::vector<MuteMarker> markers() const;

Q_SIGNALS:
    // isMuted() changed without a call: a silencing write failed, or the user changed the device
    // during the hold.
    void changed();
    // The silencing of `uid` reported as `muted` failed; the earlier state is being written back.
    void muteFailed(const QString &uid);
    // leftMuted() became empty or stopped being empty.
    void leftMutedChanged();

private:
    static bool stillApplied(const MicState &current, const MicState &applied);
    static bool alreadySilent(const MicState &current);
    void watchHold();
    void tookOver();
    void saveMarker(const MuteMarker &marker);
    void removeMarker(const QString &uid, const MarkerOwner &owner);
    void storeMarkers(std::vector<MuteMarker> list);
    void restore(const MuteMarker &marker);
    bool restoreLeftovers();
    void noteLeftMuted();
    void silencingFailed(quint64 serial);
    MuteMarker markerOf(const Hold &hold) const;

    MicMuter &m_muter;
    SettingsStore &m_defaults;
    const Clock &m_clock;
    double m_hold = 1.5;
    std::optional<Hold> m_active;
    quint64 m_holdSerial = 0;
    quint64 m_silencing = 0; // the hold whose silencing the server has not answered yet
    QDateTime m_standingDownUntil;
    MarkerOwner m_self;
    std::function<bool(const MarkerOwner &)> m_isRunning;
    QSet<QString> m_restoring; // devices with a restoring write on its way
    bool m_recovering = false; // recoverFromCrash() has run: leftovers are given back as they appear
    bool m_anyLeftMuted = false; // what leftMutedChanged() last said
};
