#include "MicListener.h"

#include "AudioSystem.h"
#include "CuePipeline.h"
#include "SampleRing.h"
#include "SoundClassifier.h"

#include <QObject>

#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
unsigned tuningBits(Sensitivity sensitivity, CueSound sound)
{
    return unsigned(sensitivity) | unsigned(sound) << 2;
}
}

MicListener::MicListener(AudioSystem &audio, const SoundClassifier &classifier)
    : m_audio(audio), m_classifier(classifier), m_mic(audio)
{
}

MicListener::~MicListener()
{
    stop();
}

std::optional<QString> MicListener::start(Sensitivity sensitivity, CueSound sound, OnEvent onEvent)
{
    if (m_mic.isRunning())
        return std::nullopt;
    m_sensitivity = sensitivity;
    m_sound = sound;
    m_onEvent = std::move(onEvent);
    if (const QString reason = m_audio.unavailableReason(); !reason.isEmpty())
        return reason;
    const AudioSnapshot &snapshot = m_audio.snapshot();
    const AudioSource *source = snapshot.microphone(snapshot.defaultSource);
    if (!source)
        return u"No microphone is available."_s;
    if (const QString reason = m_classifier.unavailableReason(); !reason.isEmpty())
        return reason;

    // Each capture has its own pipeline, requests and receiver of events: work still under way
    // when it stops goes to the receiver it started with.
    auto requests = std::make_shared<Requests>();
    requests->tuning = tuningBits(sensitivity, sound);
    requests->macIsPlaying = m_macIsPlaying;
    auto pipeline = std::make_shared<CuePipeline>(sampleRate, sensitivity, sound, &m_classifier);
    pipeline->setMacIsPlaying(m_macIsPlaying);
    auto receiver = std::make_shared<const OnEvent>(m_onEvent);
    auto analyser = [pipeline, requests, receiver, applied = requests->tuning.load(),
                     played = std::shared_ptr<SampleRing>(), scratch = std::vector<float>(captureFrames)](
                        std::span<const float> piece, const MicAnalysis::ToGui &toGui) mutable {
        const unsigned tuning = requests->tuning.load(std::memory_order_acquire);
        if (tuning != applied) {
            applied = tuning;
            pipeline->detector.setSensitivity(Sensitivity(tuning & 3));
            pipeline->detector.setSound(CueSound(tuning >> 2 & 1));
        }
        const bool wasPlaying = pipeline->macIsPlaying();
        pipeline->setMacIsPlaying(requests->macIsPlaying.load(std::memory_order_acquire));
        // What was played until now, before the piece it may have echoed into; a new recording of
        // it, or the same after the pipeline forgot what was played, is placed afresh.
        std::shared_ptr<SampleRing> ring = requests->played.load(std::memory_order_acquire);
        const bool fresh = ring != played || wasPlaying != pipeline->macIsPlaying();
        played = std::move(ring);
        for (bool first = fresh; played;) {
            const size_t count = played->read(scratch.data(), scratch.size());
            if (!count)
                break;
            if (std::exchange(first, false))
                pipeline->startPlayed(playedLead);
            pipeline->hearPlayed(std::span<const float>(scratch.data(), count));
        }
        std::vector<CueEvent> events = pipeline->process(piece);
        if (events.empty())
            return;
        toGui([receiver, events = std::move(events)] {
            if (!*receiver)
                return;
            for (const CueEvent &event : events)
                (*receiver)(event);
        });
    };
    // A recording that ends by itself is rebuilt; not from inside the server's callback.
    if (!m_mic.start({source->name, sampleRate, captureFrames, pieceFrames}, std::move(analyser), [this] { restart(); }))
        return u"Couldn't listen to the microphone (the sound server refused)."_s;
    m_source = source->name;
    m_requests = std::move(requests);
    m_watch = QObject::connect(&m_audio, &AudioSystem::changed, [this] {
        if (m_mic.isRunning() && m_audio.snapshot().defaultSource != m_source)
            restart();
        else
            followPlayed();
    });
    followPlayed();
    return std::nullopt;
}

void MicListener::stop()
{
    QObject::disconnect(m_watch);
    m_mic.stop();
    m_requests.reset();
    m_source.clear();
    followPlayed();
}

void MicListener::followPlayed()
{
    const QString monitor = m_mic.isRunning() && m_macIsPlaying && m_requests ? m_audio.snapshot().defaultSinkMonitor
                                                                              : QString();
    if (monitor == m_playedSource && (m_played || monitor.isEmpty()))
        return;
    m_played.reset();
    m_playedSource.clear();
    if (m_requests)
        m_requests->played.store(nullptr, std::memory_order_release);
    if (monitor.isEmpty())
        return;
    // Four seconds may wait for the analysis thread, as for the microphone.
    auto ring = std::make_shared<SampleRing>(size_t(sampleRate) * 4);
    m_played = m_audio.capture(
        CaptureRequest{monitor, sampleRate, 1, captureFrames},
        [ring](std::span<const float> samples) { ring->write(samples.data(), samples.size()); },
        [this] {
            // Ended by itself (the output went away): heard without it until the sound server's
            // state changes.
            m_played.reset();
            if (m_requests)
                m_requests->played.store(nullptr, std::memory_order_release);
        });
    if (!m_played)
        return; // refused: the microphone is heard as it is
    m_playedSource = monitor;
    m_requests->played.store(std::move(ring), std::memory_order_release);
}

void MicListener::restart()
{
    if (!m_mic.isRunning() || !m_onEvent)
        return;
    stop();
    // A failure leaves the listener stopped; the engine's next poll tries again.
    start(m_sensitivity, m_sound, m_onEvent);
}

void MicListener::setTuning(Sensitivity sensitivity, CueSound sound)
{
    m_sensitivity = sensitivity;
    m_sound = sound;
    if (m_requests) {
        // The count makes the same values a new request too: the detector re-derives its tuning.
        const unsigned count = (m_requests->tuning.load() >> 3) + 1;
        m_requests->tuning.store(count << 3 | tuningBits(sensitivity, sound), std::memory_order_release);
    }
}

void MicListener::setMacIsPlaying(bool playing)
{
    if (playing == m_macIsPlaying)
        return;
    m_macIsPlaying = playing;
    if (m_requests)
        m_requests->macIsPlaying.store(playing, std::memory_order_release);
    followPlayed();
}
