#pragma once

#include "AudioDeviceControl.h"

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class SettingsStore;

// The record of one mute Tappora made: the input it muted and what it changed there, so that the
// mute can be given back after a crash or a quit that did not give it back. Exactly one of `mute`
// (the switch before, always false) and `volumes` (each channel before it was set to 0) is set.
struct SavedMicState
{
    QString deviceUID;
    std::optional<bool> mute;
    std::optional<AudioDeviceControl::Volumes> volumes;

    QJsonValue toJson() const;
    // Nothing when the value is no record of this shape.
    static std::optional<SavedMicState> fromJson(const QJsonValue &value);

    bool operator==(const SavedMicState &) const = default;
};

// Mutes the default input when a gesture asks for it and gives it back. The record is in the
// settings store before the device is muted, so a crash at any moment leaves either nothing
// changed or a record the next start holds again; it is removed again when the mute fails.
// The sound server answers writes later, so both operations answer through a callback, on this
// object's thread, and never after the muter is gone.
//
// The user's own mute wins. Whenever the device is seen no longer showing the mute the record
// describes (at start, while running, at quit), the user has taken it back: the record is dropped
// and nothing is written. A record held from an earlier run that ended without giving it back is
// shown and given back when the user asks (the "Unmute" action, the next mute gesture), but never
// on its own at stop or quit: that run could not see what the user did since, and a hand unmute
// followed by a hand mute looks exactly like its mute.
class PlaudaMicMuter : public QObject
{
    Q_OBJECT

public:
    // True when the microphone is now muted by Tappora, false when it is now not muted, nothing
    // when nothing could be done.
    using Toggled = std::function<void(std::optional<bool>)>;
    // True when there was nothing to give back or every write succeeded.
    using Restored = std::function<void(bool)>;

    static constexpr auto key = "SavedMicState";

    PlaudaMicMuter(AudioDeviceControl &control, SettingsStore &defaults, QObject *parent = nullptr);

    const std::optional<SavedMicState> &saved() const { return m_saved; }
    // Whether the record was held when this muter was made: left by an earlier run.
    bool inherited() const { return m_saved && m_inherited; }
    void toggle(Toggled answer);
    // Gives the device back because the user asked for it.
    void restore(Restored answer = {});
    // Gives the device back because the tool stops or quits: only a mute made by this run.
    void release(Restored answer = {});
    // What the device shows of the record's mute: nothing when the device is not here.
    std::optional<bool> showsMute(const SavedMicState &record) const;

Q_SIGNALS:
    // The record was set or cleared.
    void changed();

private:
    void setSaved(std::optional<SavedMicState> saved);
    void dropIfStill(const SavedMicState &record);
    // Drops the record when its device no longer shows the mute.
    void watch();

    AudioDeviceControl &m_control;
    SettingsStore &m_defaults;
    std::optional<SavedMicState> m_saved;
    bool m_inherited = false;
};
