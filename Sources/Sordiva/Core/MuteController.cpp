#include "MuteController.h"

#include "Clock.h"
#include "SettingsStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

const QString markerKey = QStringLiteral("MuteMarker");
const QString othersKey = QStringLiteral("MuteMarkers");
constexpr double standDownSeconds = 10.0;
// Seconds from 1970-01-01 to 2001-01-01, the reference date the marker's times count from.
constexpr double referenceOffset = 978307200.0;

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since boot.
qint64 startTicks(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const qsizetype close = stat.lastIndexOf(')'); // the name in brackets may hold spaces
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toLongLong() : 0;
}

QDateTime after(const QDateTime &time, double seconds)
{
    return time.addMSecs(qint64(seconds * 1000.0));
}

}

MarkerOwner MarkerOwner::current()
{
    return {qint64(::getpid()), startTicks(::getpid())};
}

bool MarkerOwner::isRunning(const MarkerOwner &owner)
{
    if (owner.pid <= 0)
        return false;
    if (::kill(pid_t(owner.pid), 0) != 0 && errno != EPERM)
        return false;
    return owner.started == 0 || startTicks(owner.pid) == owner.started;
}

QJsonObject MuteMarker::toJson() const
{
    return {{QStringLiteral("uid"), uid},
            {QStringLiteral("previous"), previous.toJson()},
            {QStringLiteral("applied"), applied.toJson()},
            {QStringLiteral("since"), double(since.toMSecsSinceEpoch()) / 1000.0 - referenceOffset},
            {QStringLiteral("pid"), owner.pid},
            {QStringLiteral("pidStarted"), owner.started}};
}

std::optional<MuteMarker> MuteMarker::fromJson(const QJsonValue &value)
{
    QJsonObject object = value.toObject();
    if (value.isString()) // the JSON text itself, as other writers keep it
        object = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    const QJsonValue uid = object.value(QStringLiteral("uid"));
    const QJsonValue since = object.value(QStringLiteral("since"));
    const auto previous = MicState::fromJson(object.value(QStringLiteral("previous")).toObject());
    const auto applied = MicState::fromJson(object.value(QStringLiteral("applied")).toObject());
    if (!uid.isString() || !since.isDouble() || !previous || !applied || !object.value(QStringLiteral("previous")).isObject()
        || !object.value(QStringLiteral("applied")).isObject())
        return std::nullopt;
    MuteMarker marker;
    marker.uid = uid.toString();
    marker.previous = *previous;
    marker.applied = *applied;
    marker.since = QDateTime::fromMSecsSinceEpoch(qint64(std::llround((since.toDouble() + referenceOffset) * 1000.0)),
                                                  Qt::UTC);
    // A marker without an owner is from a program that is gone.
    marker.owner.pid = SettingsStore::asInteger(object.value(QStringLiteral("pid"))).value_or(-1);
    marker.owner.started = SettingsStore::asInteger(object.value(QStringLiteral("pidStarted"))).value_or(0);
    return marker;
}

MuteController::MuteController(MicMuter &muter, SettingsStore &defaults, const Clock &clock, QObject *parent)
    : QObject(parent), m_muter(muter), m_defaults(defaults), m_clock(clock), m_self(MarkerOwner::current()),
      m_isRunning(&MarkerOwner::isRunning)
{
    connect(&m_muter, &MicMuter::changed, this, [this] {
        watchHold();
        if (m_recovering)
            restoreLeftovers();
    });
}

void MuteController::setOwner(MarkerOwner self, std::function<bool(const MarkerOwner &)> isRunning)
{
    m_self = self;
    m_isRunning = std::move(isRunning);
}

bool MuteController::stillApplied(const MicState &current, const MicState &applied)
{
    if (applied.mute == true)
        return current.mute == true;
    return std::all_of(current.volumes.begin(), current.volumes.end(),
                       [](const MicState::Channel &channel) { return channel.volume <= 0.001f; });
}

bool MuteController::alreadySilent(const MicState &current)
{
    return !current.volumes.empty()
        && std::all_of(current.volumes.begin(), current.volumes.end(),
                       [](const MicState::Channel &channel) { return channel.volume < 0.001f; });
}

MuteController::Outcome MuteController::detected(const QString &uid)
{
    if (m_active && m_active->uid != uid)
        release();
    const QDateTime now = m_clock.now();
    if (m_standingDownUntil.isValid() && now < m_standingDownUntil)
        return Outcome::Skipped;

    if (m_active) {
        const auto current = m_muter.read(uid);
        if (current && !stillApplied(*current, m_active->applied)) {
            tookOver();
            return Outcome::Skipped;
        }
        m_active->until = after(now, m_hold);
        return Outcome::Extended;
    }

    const auto current = m_muter.read(uid);
    if (!current)
        return Outcome::Failed;
    if (current->mute == true)
        return Outcome::Skipped; // muted by someone else: not ours to give back
    if (!current->mute && current->volumes.empty())
        return Outcome::NoControl;
    if (alreadySilent(*current))
        return Outcome::Skipped;

    MicState previous;
    MicState applied;
    if (current->mute) {
        previous.mute = false;
        applied.mute = true;
    } else {
        previous = *current;
        for (const MicState::Channel &channel : current->volumes)
            applied.volumes.push_back({channel.element, 0.0f});
    }
    m_active = Hold{uid, after(now, m_hold), previous, applied, now};
    const quint64 serial = ++m_holdSerial;
    saveMarker(markerOf(*m_active));
    m_silencing = serial;
    m_muter.write(applied, uid, [guard = QPointer(this), serial](bool ok) {
        if (!guard)
            return;
        if (guard->m_silencing == serial)
            guard->m_silencing = 0;
        if (!ok)
            guard->silencingFailed(serial);
    });
    return Outcome::Muted;
}

void MuteController::silencingFailed(quint64 serial)
{
    if (!m_active || m_holdSerial != serial)
        return; // that hold already ended, and gave the device back as it ended
    const Hold hold = *m_active;
    m_active.reset();
    // Part of the silencing may have been written: the earlier state goes back, and the marker
    // stays until it has.
    restore(markerOf(hold));
    Q_EMIT muteFailed(hold.uid);
    Q_EMIT changed();
}

MuteController::TickOutcome MuteController::tick()
{
    if (!m_active)
        return TickOutcome::Holding;
    const auto current = m_muter.read(m_active->uid);
    if (current && !stillApplied(*current, m_active->applied)) {
        tookOver();
        return TickOutcome::TookOver;
    }
    if (m_clock.now() >= m_active->until) {
        release();
        return TickOutcome::Released;
    }
    return TickOutcome::Holding;
}

void MuteController::release()
{
    if (!m_active)
        return;
    const Hold hold = *m_active;
    m_active.reset();
    const auto current = m_muter.read(hold.uid);
    if (!current || stillApplied(*current, hold.applied))
        restore(markerOf(hold));
    else
        removeMarker(hold.uid, m_self); // the user's own change stays
}

void MuteController::watchHold()
{
    // Until the server has answered the silencing, what the device shows may still be the state
    // before it (or, when it failed, the state read again): that is no one's change.
    if (!m_active || m_silencing == m_holdSerial)
        return;
    const auto current = m_muter.read(m_active->uid);
    if (current && !stillApplied(*current, m_active->applied)) {
        tookOver();
        Q_EMIT changed();
    }
}

void MuteController::tookOver()
{
    const QString uid = m_active->uid;
    m_active.reset();
    m_standingDownUntil = after(m_clock.now(), standDownSeconds);
    removeMarker(uid, m_self);
}

bool MuteController::recoverFromCrash()
{
    if (m_active)
        return false;
    m_recovering = true;
    return restoreLeftovers();
}

bool MuteController::restoreLeftovers()
{
    bool sent = false;
    for (const MuteMarker &marker : markers()) {
        const bool ours = marker.owner == m_self;
        if (ours && m_active && m_active->uid == marker.uid)
            continue; // the hold running now
        if (!ours && m_isRunning(marker.owner))
            continue; // its own program gives it back
        if (m_restoring.contains(marker.uid))
            continue;
        const auto current = m_muter.read(marker.uid);
        if (!current)
            continue; // not here now: kept for when it is
        if (!stillApplied(*current, marker.applied)) {
            removeMarker(marker.uid, marker.owner); // changed since: the user's, left as it is
            continue;
        }
        // A run that ended without giving the device back could not watch it since: a user who
        // unmuted and muted it again by hand leaves it exactly as that run did, and the sound
        // server keeps no count or time of mute changes that would tell the two apart. Such a
        // device is never unmuted for the user; the marker stays only until the device no longer
        // shows that mute. What this run muted it has watched all along, so it goes back.
        if (!ours)
            continue;
        restore(marker);
        sent = true;
    }
    noteLeftMuted();
    return sent;
}

std::vector<MuteMarker> MuteController::leftMuted() const
{
    std::vector<MuteMarker> list;
    if (!m_recovering)
        return list;
    for (const MuteMarker &marker : markers()) {
        if (marker.owner == m_self || m_isRunning(marker.owner) || m_restoring.contains(marker.uid))
            continue;
        const auto current = m_muter.read(marker.uid);
        if (current && stillApplied(*current, marker.applied))
            list.push_back(marker);
    }
    return list;
}

void MuteController::giveBackLeftMuted()
{
    for (const MuteMarker &marker : leftMuted())
        restore(marker);
    noteLeftMuted();
}

void MuteController::noteLeftMuted()
{
    const bool any = !leftMuted().empty();
    if (any == m_anyLeftMuted)
        return;
    m_anyLeftMuted = any;
    Q_EMIT leftMutedChanged();
}

void MuteController::restore(const MuteMarker &marker)
{
    if (m_restoring.contains(marker.uid))
        return;
    m_restoring.insert(marker.uid);
    m_muter.write(marker.previous, marker.uid, [guard = QPointer(this), marker](bool ok) {
        if (!guard)
            return;
        guard->m_restoring.remove(marker.uid);
        const auto current = guard->m_muter.read(marker.uid);
        // Given back, or the device no longer shows that mute: nothing left to do for it.
        if (ok || (current && !stillApplied(*current, marker.applied)))
            guard->removeMarker(marker.uid, marker.owner);
        guard->noteLeftMuted(); // a refused give-back shows the device as left muted again
    });
}

MuteMarker MuteController::markerOf(const Hold &hold) const
{
    return {hold.uid, hold.previous, hold.applied, hold.since, m_self};
}

std::optional<MuteMarker> MuteController::loadMarker() const
{
    return MuteMarker::fromJson(m_defaults.value(markerKey));
}

std::vector<MuteMarker> MuteController::markers() const
{
    std::vector<MuteMarker> list;
    if (auto marker = loadMarker())
        list.push_back(*marker);
    for (const QJsonValue &item : m_defaults.value(othersKey).toArray())
        if (auto marker = MuteMarker::fromJson(item))
            list.push_back(*marker);
    return list;
}

void MuteController::saveMarker(const MuteMarker &marker)
{
    // One marker per device: an older one for it is moot, since the device was found unmuted.
    std::vector<MuteMarker> list = markers();
    std::erase_if(list, [&](const MuteMarker &known) { return known.uid == marker.uid; });
    list.insert(list.begin(), marker);
    storeMarkers(std::move(list));
}

void MuteController::removeMarker(const QString &uid, const MarkerOwner &owner)
{
    std::vector<MuteMarker> list = markers();
    const size_t before = list.size();
    std::erase_if(list, [&](const MuteMarker &known) { return known.uid == uid && known.owner == owner; });
    if (list.size() != before)
        storeMarkers(std::move(list));
}

void MuteController::storeMarkers(std::vector<MuteMarker> list)
{
    // The newest under "MuteMarker", the others beside it.
    std::stable_sort(list.begin(), list.end(), [](const MuteMarker &a, const MuteMarker &b) { return a.since > b.since; });
    if (list.empty()) {
        // A stored marker that cannot be read stays until a new marker replaces it.
        if (!m_defaults.contains(markerKey) || loadMarker())
            m_defaults.remove(markerKey);
        m_defaults.remove(othersKey);
        return;
    }
    m_defaults.setValue(markerKey, list.front().toJson());
    QJsonArray others;
    for (size_t i = 1; i < list.size(); ++i)
        others.append(list[i].toJson());
    if (others.isEmpty())
        m_defaults.remove(othersKey);
    else
        m_defaults.setValue(othersKey, others);
}
