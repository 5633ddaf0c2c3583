#include "SoundListener.h"

#include "AnalysisThread.h"
#include "AudioSystem.h"
#include "SoundClassifier.h"

#include <QObject>

#include <cmath>

namespace {
constexpr int analysisRate = 16000; // the classifier's own rate: the server converts for us
// 250 ms a delivery, about one classifier step: the capture and the analysis thread each wake
// four times a second, and a verdict comes at most one delivery later than it could.
constexpr int captureFrames = 4000;
constexpr size_t ringSamples = analysisRate * 4; // four seconds may wait before audio is dropped
constexpr double leastScore = 0.01;
}

QString SordivaError::description() const
{
    if (kind == Kind::NoMicrophone)
        return QStringLiteral("No microphone is available.");
    return QStringLiteral("Couldn't ") + what + QStringLiteral(" (the sound server refused).");
}

// Lives on the GUI thread and outlives every frame posted to it: the analysis thread holds it
// until it ends, and frames posted to it come to the listener while the listener exists.
class MicSoundListener::Relay : public QObject
{
public:
    MicSoundListener *listener = nullptr; // GUI thread only

    void deliver(const SoundFrame &frame)
    {
        if (listener && listener->onFrame)
            listener->onFrame(frame);
    }
};

MicSoundListener::MicSoundListener(AudioSystem &audio, const SoundClassifier &classifier, QString source)
    : m_audio(audio), m_classifier(classifier), m_source(std::move(source))
{
}

MicSoundListener::~MicSoundListener()
{
    stop();
    if (m_relay)
        m_relay->listener = nullptr;
}

QDateTime MicSoundListener::heard() const
{
    if (m_capture) {
        const QDateTime now = m_capture->lastHeard();
        if (now.isValid())
            return now;
    }
    return m_heardBefore;
}

std::optional<SordivaError> MicSoundListener::start()
{
    if (m_capture)
        return std::nullopt;
    if (!m_audio.snapshot().microphone(m_source))
        return SordivaError{SordivaError::Kind::NoMicrophone, {}};

    if (!m_relay) {
        m_relay = std::shared_ptr<Relay>(new Relay, [](Relay *relay) { relay->deleteLater(); });
        m_relay->listener = this;
    }
    std::shared_ptr<SoundClassifier::Stream> stream = m_classifier.makeStream(analysisRate);
    auto analysis = std::make_unique<AnalysisThread>(
        ringSamples, [stream, relay = m_relay](const float *samples, size_t count) {
            stream->analyze(samples, qsizetype(count), [&](const SoundVerdict &verdict) {
                SoundFrame frame;
                for (const SoundScore &score : verdict.scores)
                    if (score.confidence >= leastScore)
                        frame.scores[score.label] = score.confidence;
                frame.time = std::isfinite(verdict.end) ? verdict.end : 0.0;
                QMetaObject::invokeMethod(
                    relay.get(), [target = relay.get(), frame] { target->deliver(frame); }, Qt::QueuedConnection);
            });
        });
    AnalysisThread *sink = analysis.get();
    auto capture = m_audio.capture(
        CaptureRequest{m_source, analysisRate, 1, captureFrames},
        [sink](std::span<const float> samples) { sink->push(samples); },
        [this, relay = std::weak_ptr<Relay>(m_relay)] {
            // Not from inside the server's callback: the engine may drop this listener at once.
            if (const auto target = relay.lock())
                QMetaObject::invokeMethod(
                    target.get(),
                    [target = target.get()] {
                        if (target->listener)
                            target->listener->stoppedByItself();
                    },
                    Qt::QueuedConnection);
        });
    if (!capture)
        return SordivaError{SordivaError::Kind::SoundServer, QStringLiteral("listen to that microphone")};
    m_analysis = std::move(analysis);
    m_capture = std::move(capture);
    return std::nullopt;
}

void MicSoundListener::stop()
{
    if (m_capture) {
        const QDateTime last = m_capture->lastHeard();
        if (last.isValid())
            m_heardBefore = last;
    }
    // No frame arrives once the capture is gone, so the ring's writer is done before the thread.
    m_capture.reset();
    m_analysis.reset();
}

void MicSoundListener::stoppedByItself()
{
    if (!m_capture)
        return;
    stop();
    // The owner may drop this listener from its callback: call a copy, and touch nothing after.
    if (const std::function<void()> callback = onStop)
        callback();
}
