#include "SoundListener.h"

#include "AudioSystem.h"
#include "SoundHearing.h"

#include <QObject>

namespace {
constexpr int analysisRate = 16000; // the classifier's own rate: the server converts for us
// 250 ms a delivery, about one classifier step: the capture and the analysis thread each wake
// four times a second, and a verdict comes at most one delivery later than it could.
constexpr int captureFrames = 4000;
}

QString SordivaError::description() const
{
    if (kind == Kind::NoMicrophone)
        return QStringLiteral("No microphone is available.");
    return QStringLiteral("Couldn't ") + what + QStringLiteral(" (the sound server refused).");
}

MicSoundListener::MicSoundListener(AudioSystem &audio, const SoundClassifier &classifier, QString source)
    : m_audio(audio), m_classifier(classifier), m_source(std::move(source)), m_mic(audio), m_played(audio, analysisRate)
{
}

MicSoundListener::~MicSoundListener()
{
    stop();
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

    auto playing = std::make_shared<std::atomic<bool>>(m_callIsPlaying);
    auto hearing = std::make_shared<SoundHearing>(m_classifier, analysisRate);
    // The classifier takes whatever has arrived, without the echo of what was played until now;
    // the frames reach this listener only while it exists.
    auto analyser = [this, playing, hearing, played = m_played.open()](std::span<const float> samples,
                                                                        const MicAnalysis::ToGui &toGui) mutable {
        const bool wasPlaying = hearing->isPlaying();
        hearing->setPlaying(playing->load(std::memory_order_acquire));
        played.feed(*hearing, wasPlaying != hearing->isPlaying());
        hearing->hear(samples, [&](const SoundFrame &frame) {
            toGui([this, frame] {
                if (onFrame)
                    onFrame(frame);
            });
        });
    };
    if (!m_mic.start({m_source, analysisRate, captureFrames, 0}, std::move(analyser), [this] { stoppedByItself(); })) {
        m_played.close();
        return SordivaError{SordivaError::Kind::SoundServer, QStringLiteral("listen to that microphone")};
    }
    m_playing = std::move(playing);
    // A new default output is followed.
    m_watch = QObject::connect(&m_audio, &AudioSystem::changed, [this] { followPlayed(); });
    followPlayed();
    return std::nullopt;
}

void MicSoundListener::stop()
{
    QObject::disconnect(m_watch);
    m_mic.stop();
    m_playing.reset();
    m_played.close();
}

void MicSoundListener::setCallIsPlaying(bool playing)
{
    if (playing == m_callIsPlaying)
        return;
    m_callIsPlaying = playing;
    if (m_playing)
        m_playing->store(playing, std::memory_order_release);
    followPlayed();
}

void MicSoundListener::followPlayed()
{
    m_played.follow(m_mic.isRunning() && m_callIsPlaying);
}

void MicSoundListener::stoppedByItself()
{
    stop();
    // The owner may drop this listener from its callback: call a copy, and touch nothing after.
    if (const std::function<void()> callback = onStop)
        callback();
}
