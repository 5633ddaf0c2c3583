#include "SoundListener.h"

#include "AudioSystem.h"
#include "SoundClassifier.h"

#include <cmath>

namespace {
constexpr int analysisRate = 16000; // the classifier's own rate: the server converts for us
// 250 ms a delivery, about one classifier step: the capture and the analysis thread each wake
// four times a second, and a verdict comes at most one delivery later than it could.
constexpr int captureFrames = 4000;
constexpr double leastScore = 0.01;
}

QString SordivaError::description() const
{
    if (kind == Kind::NoMicrophone)
        return QStringLiteral("No microphone is available.");
    return QStringLiteral("Couldn't ") + what + QStringLiteral(" (the sound server refused).");
}

MicSoundListener::MicSoundListener(AudioSystem &audio, const SoundClassifier &classifier, QString source)
    : m_audio(audio), m_classifier(classifier), m_source(std::move(source)), m_mic(audio)
{
}

QDateTime MicSoundListener::heard() const
{
    return m_mic.heard();
}

std::optional<SordivaError> MicSoundListener::start()
{
    if (m_mic.isRunning())
        return std::nullopt;
    if (!m_audio.snapshot().microphone(m_source))
        return SordivaError{SordivaError::Kind::NoMicrophone, {}};

    std::shared_ptr<SoundClassifier::Stream> stream = m_classifier.makeStream(analysisRate);
    // The classifier takes whatever has arrived; the frames reach this listener only while it exists.
    auto analyser = [this, stream](std::span<const float> samples, const MicAnalysis::ToGui &toGui) {
        stream->analyze(samples.data(), qsizetype(samples.size()), [&](const SoundVerdict &verdict) {
            SoundFrame frame;
            for (const SoundScore &score : verdict.scores)
                if (score.confidence >= leastScore)
                    frame.scores[score.label] = score.confidence;
            frame.time = std::isfinite(verdict.end) ? verdict.end : 0.0;
            toGui([this, frame] {
                if (onFrame)
                    onFrame(frame);
            });
        });
    };
    if (!m_mic.start({m_source, analysisRate, captureFrames, 0}, analyser, [this] { stoppedByItself(); }))
        return SordivaError{SordivaError::Kind::SoundServer, QStringLiteral("listen to that microphone")};
    return std::nullopt;
}

void MicSoundListener::stop()
{
    m_mic.stop();
}

void MicSoundListener::stoppedByItself()
{
    stop();
    // The owner may drop this listener from its callback: call a copy, and touch nothing after.
    if (const std::function<void()> callback = onStop)
        callback();
}
