/*
 * Turns captured sound into one loudness number per reading. Each source's capture callback adds
 * samples to an accumulator, and take() gives their root mean square and starts afresh. start()
 * answers with an error text or nothing, and dropping the capture handle ends the listening.
 */
#include "LevelSources.h"

#include "AudioSystem.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// The squares are summed before the lock is taken, so a reader waits only for two additions, not
// for a whole buffer.
void LevelAccumulator::add(std::span<const float> samples)
{
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample * sample);
    const std::lock_guard lock(m_lock);
    m_sum += sum;
    m_count += qint64(samples.size());
}

float LevelAccumulator::take()
{
    const std::lock_guard lock(m_lock);
    // No samples since the last reading give 0 instead of 0/0. Samples 0.3 and 0.4 give the root
    // of 0.25 / 2, about 0.354.
    const float level = m_count < 1 ? 0.0f : float(std::sqrt(m_sum / double(m_count)));
    m_sum = 0;
    m_count = 0;
    return level;
}

QString LevelError::noMicrophone()
{
    return u"No microphone is available."_s;
}

QString LevelError::soundServer(const QString &action)
{
    return u"Couldn't %1 (sound server error)."_s.arg(action);
}

MicLevel::~MicLevel()
{
    stop();
}

std::optional<QString> MicLevel::start()
{
    if (m_capture)
        return std::nullopt;
    const AudioSnapshot &snapshot = m_audio.snapshot();
    const AudioSource *source = snapshot.source(snapshot.defaultSource);
    // A monitor source carries what an output plays, so it cannot stand for the user's voice.
    if (!source || source->isMonitor || source->sampleRate <= 0 || source->channels <= 0)
        return LevelError::noMicrophone();
    CaptureRequest request;
    request.source = source->name;
    request.channels = 1;
    request.bufferFrames = 2048;
    // The callback holds the accumulator, never the source, so a late buffer finds it alive.
    m_capture = m_audio.capture(request, [levels = m_levels](std::span<const float> frames) { levels->add(frames); });
    if (!m_capture)
        return LevelError::soundServer(u"start listening"_s);
    return std::nullopt;
}

void MicLevel::stop()
{
    m_capture.reset();
}

CallLevel::~CallLevel()
{
    stop();
}

std::optional<QString> CallLevel::start()
{
    // Without processes nothing is captured and no error is told; a second start keeps the running
    // capture.
    if (m_capture || m_processes.empty())
        return std::nullopt;
    CaptureRequest request; // no source: what the default output plays
    request.channels = 2;
    request.bufferFrames = 2048;
    m_capture = m_audio.capture(request, [levels = m_levels](std::span<const float> frames) { levels->add(frames); });
    if (!m_capture)
        return LevelError::soundServer(u"listen"_s);
    return std::nullopt;
}

void CallLevel::stop()
{
    m_capture.reset();
}
