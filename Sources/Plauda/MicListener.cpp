#include "MicListener.h"

#include "AnalysisThread.h"
#include "AudioSystem.h"
#include "CuePipeline.h"
#include "SoundClassifier.h"

#include <QObject>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr size_t ringSamples = MicListener::sampleRate * 4; // four seconds may wait before audio is dropped

unsigned tuningBits(Sensitivity sensitivity, CueSound sound)
{
    return unsigned(sensitivity) | unsigned(sound) << 2;
}
}

// Lives on the GUI thread; events and rebuilds posted to it come to the listener while it exists.
class MicListener::Relay : public QObject
{
public:
    MicListener *listener = nullptr; // GUI thread only
};

MicListener::MicListener(AudioSystem &audio, const SoundClassifier &classifier)
    : m_audio(audio), m_classifier(classifier)
{
}

MicListener::~MicListener()
{
    stop();
    if (m_relay)
        m_relay->listener = nullptr;
}

std::optional<QString> MicListener::start(Sensitivity sensitivity, CueSound sound, OnEvent onEvent)
{
    if (m_capture)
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

    if (!m_relay) {
        m_relay = std::shared_ptr<Relay>(new Relay, [](Relay *relay) { relay->deleteLater(); });
        m_relay->listener = this;
    }
    // Each capture has its own pipeline, requests and receiver of events: work still under way
    // when it stops goes to the receiver it started with.
    auto requests = std::make_shared<Requests>();
    requests->tuning = tuningBits(sensitivity, sound);
    requests->macIsPlaying = m_macIsPlaying;
    auto pipeline = std::make_shared<CuePipeline>(sampleRate, sensitivity, sound, &m_classifier);
    pipeline->setMacIsPlaying(m_macIsPlaying);
    auto receiver = std::make_shared<const OnEvent>(m_onEvent);
    auto analysis = std::make_unique<AnalysisThread>(
        ringSamples, [pipeline, requests, receiver, relay = m_relay, applied = requests->tuning.load(),
                      piece = std::vector<float>()](const float *samples, size_t count) mutable {
            const unsigned tuning = requests->tuning.load(std::memory_order_acquire);
            if (tuning != applied) {
                applied = tuning;
                pipeline->detector.setSensitivity(Sensitivity(tuning & 3));
                pipeline->detector.setSound(CueSound(tuning >> 2 & 1));
            }
            pipeline->setMacIsPlaying(requests->macIsPlaying.load(std::memory_order_acquire));
            for (size_t at = 0; at < count; at += pieceFrames) {
                piece.assign(samples + at, samples + std::min(count, at + pieceFrames));
                std::vector<CueEvent> events = pipeline->process(piece);
                if (events.empty())
                    continue;
                QMetaObject::invokeMethod(
                    relay.get(),
                    [target = relay.get(), receiver, events = std::move(events)] {
                        // Not once the listener is gone: its owner may be gone too.
                        if (!target->listener || !*receiver)
                            return;
                        for (const CueEvent &event : events)
                            (*receiver)(event);
                    },
                    Qt::QueuedConnection);
            }
        });
    AnalysisThread *sink = analysis.get();
    auto capture = m_audio.capture(
        CaptureRequest{source->name, sampleRate, 1, captureFrames},
        [sink](std::span<const float> samples) { sink->push(samples); },
        [relay = std::weak_ptr<Relay>(m_relay)] {
            // Not from inside the server's callback: the rebuild drops this capture.
            if (const auto target = relay.lock())
                QMetaObject::invokeMethod(
                    target.get(),
                    [target = target.get()] {
                        if (target->listener)
                            target->listener->restart();
                    },
                    Qt::QueuedConnection);
        });
    if (!capture)
        return u"Couldn't listen to the microphone (the sound server refused)."_s;
    m_source = source->name;
    m_requests = std::move(requests);
    m_analysis = std::move(analysis);
    m_capture = std::move(capture);
    m_watch = QObject::connect(&m_audio, &AudioSystem::changed, m_relay.get(), [this] {
        if (m_capture && m_audio.snapshot().defaultSource != m_source)
            restart();
    });
    return std::nullopt;
}

void MicListener::stop()
{
    QObject::disconnect(m_watch);
    // No piece arrives once the capture is gone, so the ring's writer is done before the thread.
    m_capture.reset();
    m_analysis.reset();
    m_requests.reset();
    m_source.clear();
}

void MicListener::restart()
{
    if (!m_capture || !m_onEvent)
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
}
