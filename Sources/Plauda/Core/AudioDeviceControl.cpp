/*
 * Answers questions about input devices from the audio system's current snapshot and sends changes
 * back to it. The reads look devices up through one helper that hides monitors, so a monitor looks
 * the same as a missing device. Volume elements count from 1 while the snapshot's channels count
 * from 0, and the conversion happens in both directions here.
 */
#include "AudioDeviceControl.h"

#include <QMetaObject>

const AudioSource *AudioDeviceControl::source(const QString &device) const
{
    // The pointer leads into the snapshot, so it is used at once within each method and not
    // stored.
    const AudioSource *found = m_audio.snapshot().source(device);
    return found && !found->isMonitor ? found : nullptr;
}

std::optional<QString> AudioDeviceControl::defaultInput() const
{
    const QString name = m_audio.snapshot().defaultSource;
    if (name.isEmpty() || !source(name))
        return std::nullopt;
    return name;
}

std::optional<QString> AudioDeviceControl::input(const QString &uid) const
{
    if (!source(uid))
        return std::nullopt;
    return uid;
}

std::optional<bool> AudioDeviceControl::mute(const QString &device) const
{
    if (const AudioSource *found = source(device))
        return found->mute;
    return std::nullopt;
}

void AudioDeviceControl::setMute(const QString &device, bool mute, Done done)
{
    m_audio.setSourceMute(device, mute, std::move(done));
}

AudioDeviceControl::Volumes AudioDeviceControl::volumes(const QString &device) const
{
    Volumes volumes;
    if (const AudioSource *found = source(device))
        for (size_t channel = 0; channel < found->volumes.size(); ++channel)
            volumes[quint32(channel + 1)] = found->volumes[channel];
    return volumes;
}

void AudioDeviceControl::setVolumes(const QString &device, const Volumes &volumes, Done done)
{
    const AudioSource *found = source(device);
    bool fits = found && !volumes.empty();
    // Starts from the current volumes, so channels the caller left out are written back unchanged.
    // On a stereo source at 0.4 and 0.6, setting element 2 to 0.9 sends 0.4 and 0.9.
    std::vector<float> channels = found ? found->volumes : std::vector<float>{};
    for (const auto &[element, volume] : volumes) {
        // Element 0 or one past the last channel refuses the whole request, so nothing is written
        // in part.
        if (element < 1 || element > channels.size()) {
            fits = false;
            break;
        }
        channels[element - 1] = volume;
    }
    if (!fits) {
        // Answered later, as the server answers, so callers see one order of events.
        if (done)
            QMetaObject::invokeMethod(&m_audio, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    m_audio.setSourceVolumes(device, channels, std::move(done));
}
