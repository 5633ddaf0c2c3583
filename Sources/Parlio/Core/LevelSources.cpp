/*
 * Measures the loudness of the two sides of a call. Each source opens a capture whose callback
 * feeds a shared accumulator, and each take turns what has gathered into one level. A source
 * without a capture reads 0, so callers can go on taking after a failed start.
 */
#include "LevelSources.h"

#include "AudioSystem.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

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
    // Samples 0.3, -0.3, 0.3 and -0.3 sum to 0.36, and the root of 0.36 / 4 is 0.3. Without the
    // count check an empty interval would divide 0 by 0.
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
    // The default source is looked up once per start. A failed start leaves m_capture null, so a
    // later start tries again.
    const AudioSnapshot &snapshot = m_audio.snapshot();
    const AudioSource *source = snapshot.microphone(snapshot.defaultSource);
    if (!source)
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

bool CallLevel::appPlays() const
{
    const AudioSnapshot &snapshot = m_audio.snapshot();
    return std::ranges::any_of(m_processes, [&](quint32 id) {
        // An id that has left the snapshot counts as not playing.
        const AudioProcess *process = snapshot.process(id);
        return process && process->hasOutput;
    });
}

std::unique_ptr<AudioCapture> CallLevel::record(bool appAlone)
{
    CaptureRequest request; // no source: what the default output plays
    request.channels = 2;
    request.bufferFrames = 2048;
    if (appAlone)
        request.clients = m_processes;
    return m_audio.capture(request, [levels = m_levels](std::span<const float> frames) { levels->add(frames); });
}

std::optional<QString> CallLevel::start()
{
    if (m_capture || m_processes.empty())
        return std::nullopt;
    const bool onMonitor = !appPlays();
    m_capture = record(!onMonitor);
    if (!m_capture)
        return LevelError::soundServer(u"listen"_s);
    if (onMonitor)
        m_watch = QObject::connect(&m_audio, &AudioSystem::changed, [this] {
            if (!appPlays())
                return;
            // The new capture is opened before the old one is let go, so if it fails the monitor
            // keeps feeding the levels and the next change tries again. Both fill the same
            // accumulator.
            if (auto own = record(true)) {
                QObject::disconnect(m_watch);
                m_capture = std::move(own);
            }
        });
    return std::nullopt;
}

void CallLevel::stop()
{
    // The watch has no context object and its lambda holds this, so it must be cut before the
    // source is destroyed.
    QObject::disconnect(m_watch);
    m_capture.reset();
}
