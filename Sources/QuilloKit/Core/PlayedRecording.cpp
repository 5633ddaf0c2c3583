#include "PlayedRecording.h"

#include "AudioSystem.h"

PlayedRecording::PlayedRecording(AudioSystem &audio, int sampleRate) : m_audio(audio), m_sampleRate(sampleRate) {}

PlayedRecording::~PlayedRecording()
{
    close();
}

PlayedRecording::Reader PlayedRecording::open()
{
    close();
    m_channel = std::make_shared<Channel>();
    return Reader(m_channel);
}

void PlayedRecording::close()
{
    // What the reader has not taken yet goes too.
    if (m_channel)
        m_channel->ring.store(nullptr, std::memory_order_release);
    m_channel.reset();
    follow(m_wanted);
}

void PlayedRecording::follow(bool wanted)
{
    m_wanted = wanted;
    const QString monitor = wanted && m_channel ? m_audio.snapshot().defaultSinkMonitor : QString();
    if (monitor == m_source && (m_capture || monitor.isEmpty()))
        return;
    m_capture.reset();
    m_source.clear();
    if (m_channel)
        m_channel->ring.store(nullptr, std::memory_order_release);
    if (monitor.isEmpty())
        return;
    // Four seconds may wait for the analysis thread, as for the microphone.
    auto ring = std::make_shared<SampleRing>(size_t(m_sampleRate) * 4);
    m_capture = m_audio.capture(
        CaptureRequest{monitor, m_sampleRate, 1, deliveryFrames},
        [ring](std::span<const float> samples) { ring->write(samples.data(), samples.size()); },
        [this] {
            // Ended by itself: heard without it until the sound server's state changes. The
            // capture goes last: it holds this function.
            if (m_channel)
                m_channel->ring.store(nullptr, std::memory_order_release);
            m_capture.reset();
        });
    if (!m_capture)
        return; // refused: the microphone is heard as it is
    m_source = monitor;
    m_channel->ring.store(std::move(ring), std::memory_order_release);
}
