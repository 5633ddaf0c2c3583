#pragma once

#include "MicAnalysis.h"
#include "PlayedRecording.h"
#include "SoundRules.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AudioSystem;
class SoundClassifier;

// Why listening could not start; the engine shows the description.
struct SordivaError
{
    enum class Kind { SoundServer, NoMicrophone };
    Kind kind = Kind::NoMicrophone;
    QString what; // SoundServer: what could not be done, "listen to that microphone"

    QString description() const;
    friend bool operator==(const SordivaError &, const SordivaError &) = default;
};

// Hears one input device and names what it hears, one frame per classified window. The engine
// sets the callbacks, starts it, and stops it before dropping it. Everything here runs on the GUI
// thread, the callbacks included.
class SoundListener
{
public:
    virtual ~SoundListener() = default;

    std::function<void(const SoundFrame &)> onFrame;
    // The recording ended by itself (the device went away, the server stopped); the listener has
    // stopped first.
    std::function<void()> onStop;

    // When audio last arrived; invalid before the first. Kept across stop().
    virtual QDateTime heard() const = 0;
    // Starts hearing; nothing when already running. On failure nothing keeps running.
    virtual std::optional<SordivaError> start() = 0;
    // Safe when not running; start() may follow.
    virtual void stop() = 0;
    // Whether a call is on and another app plays sound (the other side, most of the time): what
    // comes out of the loudspeakers reaches the microphone too, and the other side's voice, coughs
    // or dog must neither hide the user's sounds nor be taken for them.
    virtual void setCallIsPlaying(bool playing) = 0;
};

// Listens to one source of the sound server (mono, 16 kHz): the kit's microphone analysis runs the
// sound classifier on its analysis thread, and each window's frame comes back to the GUI thread.
// While a call is on and another app plays, what the default output plays is recorded beside the
// microphone and its echo taken out of the microphone's sound before the classifier hears it (see
// EchoRemover). Not otherwise: what the canceller leaves of music (the attack of a bell, where a
// loudspeaker distorts most) was taken for a door bell or a cough, which the music itself never was.
// Nothing is recorded or kept: the audio only passes through the classifier.
class MicSoundListener final : public SoundListener
{
public:
    MicSoundListener(AudioSystem &audio, const SoundClassifier &classifier, QString source);
    ~MicSoundListener() override;

    QDateTime heard() const override;
    std::optional<SordivaError> start() override;
    void stop() override;
    void setCallIsPlaying(bool playing) override;

    bool isRunning() const { return m_mic.isRunning(); }
    const QString &source() const { return m_source; }
    // The output whose sound is recorded beside the microphone; empty when none is.
    const QString &playedSource() const { return m_played.source(); }

private:
    void stoppedByItself();
    void followPlayed();

    AudioSystem &m_audio;
    const SoundClassifier &m_classifier;
    QString m_source;
    bool m_callIsPlaying = false;
    // Told to the analysis thread of the running recording.
    std::shared_ptr<std::atomic<bool>> m_playing;
    QMetaObject::Connection m_watch;
    MicAnalysis m_mic;
    PlayedRecording m_played;
};
