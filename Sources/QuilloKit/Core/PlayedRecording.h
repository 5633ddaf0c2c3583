#pragma once

#include "SampleRing.h"

#include <QString>

#include <atomic>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class AudioCapture;
class AudioSystem;

// Records what the default output plays (its monitor), for a tool that takes the echo of it out of
// the microphone's sound (see EchoRemover): while the tool hears the microphone and another app
// plays, the monitor is recorded in mono at the tool's rate beside the microphone, and an analysis
// thread's reader takes it before each microphone piece. Nothing is kept: the sound only passes
// through the reader. Made, told and dropped on the GUI thread.
class PlayedRecording
{
public:
    // What the server delivers at a time: 200 ms at 16 kHz, so the capture wakes five times a
    // second.
    static constexpr int deliveryFrames = 3200;
    // Where the played sound's first samples are placed before the microphone's next piece once
    // its recording begins: the two recordings deliver in pieces of their own, each at its own
    // moment, so the played sound's first delivery may begin up to a delivery before or after
    // the microphone's piece; placed early enough, the echo always comes after it, and the echo
    // canceller finds how much after.
    static constexpr double lead = 0.3;

    class Reader;

    PlayedRecording(AudioSystem &audio, int sampleRate);
    ~PlayedRecording();
    PlayedRecording(const PlayedRecording &) = delete;
    PlayedRecording &operator=(const PlayedRecording &) = delete;

    // For the analyser of a new microphone recording: what is recorded once follow() asks for it
    // goes to this reader alone, none of it to a reader opened before.
    Reader open();
    // Records the default output's monitor while `wanted` and a reader is open, following a new
    // default output, and stops otherwise; call it again whenever the sound server's state
    // changes. A recording that ends by itself (the output went away) is not retried until then.
    void follow(bool wanted);
    // The open reader gets nothing more, and the recording stops.
    void close();

    // The output whose sound is recorded; empty when none is.
    const QString &source() const { return m_source; }

private:
    // Between the GUI thread and one reader: each recording of the monitor has a ring of its own,
    // so none of an earlier one's sound is taken as the new one's.
    struct Channel
    {
        std::atomic<std::shared_ptr<SampleRing>> ring;
    };

    AudioSystem &m_audio;
    int m_sampleRate;
    bool m_wanted = false;
    std::shared_ptr<Channel> m_channel;
    QString m_source;
    std::unique_ptr<AudioCapture> m_capture;
};

// The analysis thread's side: moved into the analyser, used on its thread only.
class PlayedRecording::Reader
{
public:
    Reader() = default;

    // Gives `target` (an EchoRemover, or what holds one: startPlayed(seconds), hearPlayed(samples))
    // everything played since the last call, before the microphone's next piece. The first
    // samples of a new recording, and the first after `afresh` (the target forgot what was
    // played), are placed `lead` before that piece.
    template <class Target>
    void feed(Target &target, bool afresh)
    {
        std::shared_ptr<SampleRing> ring = m_channel ? m_channel->ring.load(std::memory_order_acquire) : nullptr;
        if (ring != m_ring || afresh)
            m_start = true;
        m_ring = std::move(ring);
        while (m_ring) {
            const size_t count = m_ring->read(m_scratch.data(), m_scratch.size());
            if (!count)
                break;
            // Until the recording's first samples come, however many pieces later.
            if (std::exchange(m_start, false))
                target.startPlayed(lead);
            target.hearPlayed(std::span<const float>(m_scratch.data(), count));
        }
    }

private:
    friend class PlayedRecording;
    explicit Reader(std::shared_ptr<Channel> channel)
        : m_channel(std::move(channel)), m_scratch(size_t(deliveryFrames))
    {
    }

    std::shared_ptr<Channel> m_channel;
    std::shared_ptr<SampleRing> m_ring;
    bool m_start = false;
    std::vector<float> m_scratch;
};
