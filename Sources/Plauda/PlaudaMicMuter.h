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
// changed or a record the next start can give back; it is removed again when the mute fails.
// The sound server answers writes later, so both operations answer through a callback, on this
// object's thread, and never after the muter is gone.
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
    void toggle(Toggled answer);
    void restore(Restored answer = {});

Q_SIGNALS:
    // The record was set or cleared.
    void changed();

private:
    void setSaved(std::optional<SavedMicState> saved);
    void dropIfStill(const SavedMicState &record);

    AudioDeviceControl &m_control;
    SettingsStore &m_defaults;
    std::optional<SavedMicState> m_saved;
};
