#pragma once

#include "AudioSystem.h"

#include <QString>

#include <map>
#include <optional>

// The input devices of the sound server as Tappora's muter sees them. A device is named by its
// UID, the server's name of the source, which stays the same across restarts; its volume
// elements are its channels, numbered from 1. Reads come from the server's snapshot and never
// wait; writes are answered later through `done`.
class AudioDeviceControl
{
public:
    using Done = AudioSystem::Done;
    using Volumes = std::map<quint32, float>;

    explicit AudioDeviceControl(AudioSystem &audio) : m_audio(audio) {}

    // The default input; nothing when there is none or it is the monitor of an output.
    std::optional<QString> defaultInput() const;
    // The input device with exactly this UID; nothing when it is gone.
    std::optional<QString> input(const QString &uid) const;
    // The mute switch of an input; nothing when the device is gone.
    std::optional<bool> mute(const QString &device) const;
    void setMute(const QString &device, bool mute, Done done);
    // Channel n's volume under element n; empty when the device is gone.
    Volumes volumes(const QString &device) const;
    // Writes the given elements in one change, so that either all of them change or none does;
    // channels not named keep their volume.
    void setVolumes(const QString &device, const Volumes &volumes, Done done);

    // The sound server whose devices these are; its changed() says what the reads give may differ.
    AudioSystem &audio() const { return m_audio; }

private:
    const AudioSource *source(const QString &device) const;

    AudioSystem &m_audio;
};
