/*
 * Silences the default input on request and remembers how to undo it. toggle() notes the earlier
 * state through setSaved() and then writes to the device; restore() takes that record, clears it
 * and writes the old state back, while release() does so only for a mute made in this run. The
 * audio system's change signal drives watch(), which drops a record whose device no longer shows
 * the mute. A copy of the record is kept in the settings store as JSON, so it is read again at the
 * next construction.
 */
#include "PlaudaMicMuter.h"

#include "SettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// An unset optional leaves its key out altogether, which fromJson() reads back as unset.
QJsonValue SavedMicState::toJson() const
{
    QJsonObject object{{u"deviceUID"_s, deviceUID}};
    if (mute)
        object.insert(u"mute"_s, *mute);
    if (volumes) {
        QJsonObject map;
        // JSON object keys are strings, so channel 1 at 0.5 is stored as "1": 0.5.
        for (const auto &[element, volume] : *volumes)
            map.insert(QString::number(element), double(volume));
        object.insert(u"volumes"_s, map);
    }
    return object;
}

// One malformed field rejects the whole record, so a half-read state is never written to a device.
// Text that does not parse gives an empty object, which then fails the deviceUID check.
std::optional<SavedMicState> SavedMicState::fromJson(const QJsonValue &value)
{
    // A record kept as the text of its JSON form reads the same.
    if (value.isString())
        return fromJson(QJsonDocument::fromJson(value.toString().toUtf8()).object());
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue uid = object.value(u"deviceUID"_s);
    if (!uid.isString())
        return std::nullopt;
    SavedMicState state{uid.toString(), std::nullopt, std::nullopt};
    // A missing key and an explicit null both mean unset; any other value that is not a boolean
    // rejects the record.
    if (const QJsonValue mute = object.value(u"mute"_s); !mute.isUndefined() && !mute.isNull()) {
        if (!mute.isBool())
            return std::nullopt;
        state.mute = mute.toBool();
    }
    if (const QJsonValue volumes = object.value(u"volumes"_s); !volumes.isUndefined() && !volumes.isNull()) {
        if (!volumes.isObject())
            return std::nullopt;
        AudioDeviceControl::Volumes map;
        const QJsonObject stored = volumes.toObject();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            bool isNumber = false;
            const uint element = it.key().toUInt(&isNumber);
            // The key must be a whole unsigned number: "2" gives channel 2, while "left" or "-1"
            // ends the reading with nothing.
            if (!isNumber || !it.value().isDouble())
                return std::nullopt;
            map[quint32(element)] = float(it.value().toDouble());
        }
        state.volumes = std::move(map);
    }
    return state;
}

// m_inherited is worked out from m_saved, so m_saved has to stay declared before it in the class.
PlaudaMicMuter::PlaudaMicMuter(AudioDeviceControl &control, SettingsStore &defaults, QObject *parent)
    : QObject(parent), m_control(control), m_defaults(defaults),
      m_saved(SavedMicState::fromJson(defaults.value(QLatin1String(key)))), m_inherited(m_saved.has_value())
{
    connect(&m_control.audio(), &AudioSystem::changed, this, &PlaudaMicMuter::watch);
    // The loaded record may already be out of date, so it is checked now and not only at the next
    // change.
    watch();
}

// Answers in three ways: nothing when the device is absent, true when it still shows the mute,
// false when it does not. Callers compare with false explicitly, so an absent device is not taken
// for an unmuted one.
std::optional<bool> PlaudaMicMuter::showsMute(const SavedMicState &record) const
{
    const std::optional<QString> device = m_control.input(record.deviceUID);
    if (!device)
        return std::nullopt;
    // The switch decides alone when the record has one. A switch that cannot be read compares
    // unequal to true and so counts as not muted.
    if (record.mute)
        return m_control.mute(*device) == true;
    if (record.volumes) {
        const AudioDeviceControl::Volumes now = m_control.volumes(*device);
        for (const auto &[element, before] : *record.volumes) {
            const auto found = now.find(element);
            // Every recorded channel must still exist and be practically silent: 0.0005 passes as
            // muted, 0.01 does not. One raised channel is enough to call the mute undone.
            if (found == now.end() || found->second > 0.001f)
                return false;
        }
        return true;
    }
    return false;
}

// A record whose device is unplugged survives, because showsMute() then gives nothing, which is
// not equal to false.
void PlaudaMicMuter::watch()
{
    // Our own writes show in the server's state as soon as they are sent, so a device that does
    // not show the record's mute was changed by someone else, or the mute failed.
    if (m_saved && showsMute(*m_saved) == false)
        setSaved(std::nullopt);
}

// If the store refuses the new value, the key is removed, so that an older record cannot be left
// there to be loaded later. The record in memory is kept in that case.
void PlaudaMicMuter::setSaved(std::optional<SavedMicState> saved)
{
    m_saved = std::move(saved);
    if (!m_saved || !m_defaults.setValue(QLatin1String(key), m_saved->toJson()))
        m_defaults.remove(QLatin1String(key));
    // Sent last, so a listener that calls saved() sees the new state.
    Q_EMIT changed();
}

// A failed write answers late, when the record may already be gone or replaced. Comparing by value
// keeps such an answer from clearing a record that describes a different mute.
void PlaudaMicMuter::dropIfStill(const SavedMicState &record)
{
    if (m_saved == record)
        setSaved(std::nullopt);
}

// Goes one of four ways: give back a held record, switch off a mute made elsewhere, mute by the
// switch, or, for a device without a readable switch, mute by setting its volumes to 0.
void PlaudaMicMuter::toggle(Toggled answer)
{
    // This acts on the recorded device, which need not be the default input any more.
    if (m_saved) {
        restore([answer = std::move(answer)](bool ok) {
            answer(ok ? std::optional<bool>(false) : std::nullopt);
        });
        return;
    }
    const std::optional<QString> device = m_control.defaultInput();
    if (!device) {
        answer(std::nullopt);
        return;
    }
    // The writes below may answer after this object is destroyed; the pointer is then null and the
    // answer is dropped.
    QPointer<PlaudaMicMuter> self(this);
    if (const std::optional<bool> muted = m_control.mute(*device)) {
        if (*muted) {
            // Muted by someone else: switched off, and nothing of ours to remember.
            m_control.setMute(*device, false, [self, answer = std::move(answer)](bool ok) {
                if (self)
                    answer(ok ? std::optional<bool>(false) : std::nullopt);
            });
            return;
        }
        const SavedMicState record{*device, false, std::nullopt};
        // Cleared before setSaved(), whose signal may lead a listener to ask inherited().
        m_inherited = false;
        setSaved(record);
        m_control.setMute(*device, true, [self, record, answer = std::move(answer)](bool ok) {
            if (!self)
                return;
            if (!ok)
                self->dropIfStill(record);
            answer(ok ? std::optional<bool>(true) : std::nullopt);
        });
        return;
    }
    const AudioDeviceControl::Volumes before = m_control.volumes(*device);
    if (before.empty()) {
        answer(std::nullopt);
        return;
    }
    AudioDeviceControl::Volumes silent;
    // Volumes {1: 0.8, 2: 0.6} become {1: 0, 2: 0}, while `before` keeps the originals for the
    // record.
    for (const auto &[element, volume] : before)
        silent[element] = 0.0f;
    const SavedMicState record{*device, std::nullopt, before};
    m_inherited = false;
    setSaved(record);
    // One write for all channels: a refused write changes none of them, so there is nothing half
    // done to put back.
    m_control.setVolumes(*device, silent, [self, record, answer = std::move(answer)](bool ok) {
        if (!self)
            return;
        if (!ok)
            self->dropIfStill(record);
        answer(ok ? std::optional<bool>(true) : std::nullopt);
    });
}

void PlaudaMicMuter::release(Restored answer)
{
    watch();
    // The record stays in memory and in the store, and the answer is true although nothing was
    // written.
    if (inherited()) {
        if (answer)
            answer(true);
        return;
    }
    restore(std::move(answer));
}

void PlaudaMicMuter::restore(Restored answer)
{
    if (!m_saved) {
        if (answer)
            answer(true);
        return;
    }
    // Cleared before the writes, so a restore that fails is not tried again.
    const SavedMicState record = *m_saved;
    // This empties m_saved, so everything below has to work from the copy in `record`.
    setSaved(std::nullopt);
    const std::optional<QString> device = m_control.input(record.deviceUID);
    // A device that no longer shows the mute is the user's: nothing of ours to give back.
    if (!device || (!record.mute && !record.volumes) || showsMute(record) == false) {
        if (answer)
            answer(true);
        return;
    }
    // Shared by the callbacks of both writes, so that the caller gets one combined answer.
    struct Outcome
    {
        int waiting = 0;
        bool ok = true;
        Restored answer;
    };
    // The count is complete before the first write is sent. With both parts set it starts at 2, so
    // a first callback that comes at once cannot end the wait early.
    auto outcome = std::make_shared<Outcome>(Outcome{(record.mute ? 1 : 0) + (record.volumes ? 1 : 0), true, std::move(answer)});
    QPointer<PlaudaMicMuter> self(this);
    const auto finish = [self, outcome](bool ok) {
        outcome->ok = outcome->ok && ok;
        // Only the last callback answers, and one failure among them makes the result false.
        if (--outcome->waiting == 0 && self && outcome->answer)
            outcome->answer(outcome->ok);
    };
    if (record.mute)
        m_control.setMute(*device, *record.mute, finish);
    if (record.volumes)
        m_control.setVolumes(*device, *record.volumes, finish);
}
