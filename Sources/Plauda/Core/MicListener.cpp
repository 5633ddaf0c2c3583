#include "MicListener.h"

#include "AudioSystem.h"
#include "CuePipeline.h"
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
    : m_audio(audio), m_classifier(classifier), m_mic(audio), m_played(audio, sampleRate)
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
    auto analyser = [pipeline, requests, receiver, applied = requests->tuning.load(), played = m_played.open()](
                        std::span<const float> piece, const MicAnalysis::ToGui &toGui) mutable {
        const unsigned tuning = requests->tuning.load(std::memory_order_acquire);
        if (tuning != applied) {
            applied = tuning;
            pipeline->detector.setSensitivity(Sensitivity(tuning & 3));
            pipeline->detector.setSound(CueSound(tuning >> 2 & 1));
        }
        const bool wasPlaying = pipeline->macIsPlaying();
        pipeline->setMacIsPlaying(requests->macIsPlaying.load(std::memory_order_acquire));
        // What was played until now, before the piece it may have echoed into; placed afresh
        // once the pipeline forgot what was played.
        played.feed(*pipeline, wasPlaying != pipeline->macIsPlaying());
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
    if (!m_mic.start({source->name, sampleRate, captureFrames, pieceFrames}, std::move(analyser), [this] { restart(); })) {
        m_played.close();
        return u"Couldn't listen to the microphone (the sound server refused)."_s;
    }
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
    m_played.close();
}

void MicListener::followPlayed()
{
    m_played.follow(m_mic.isRunning() && m_macIsPlaying);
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
