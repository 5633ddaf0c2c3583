#pragma once

#include "SoundRules.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AnalysisThread;
class AudioCapture;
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
};

// Listens to one source of the sound server: the recording (mono, 16 kHz) goes through a ring to
// an analysis thread that runs the sound classifier, and each window's frame comes back to the GUI
// thread. Nothing is recorded or kept: the audio only passes through the classifier.
class MicSoundListener final : public SoundListener
{
public:
    MicSoundListener(AudioSystem &audio, const SoundClassifier &classifier, QString source);
    ~MicSoundListener() override;

    QDateTime heard() const override;
    std::optional<SordivaError> start() override;
    void stop() override;

    bool isRunning() const { return m_capture != nullptr; }
    const QString &source() const { return m_source; }

    class Relay;

private:
    void stoppedByItself();

    AudioSystem &m_audio;
    const SoundClassifier &m_classifier;
    QString m_source;
    std::shared_ptr<Relay> m_relay;
    std::unique_ptr<AnalysisThread> m_analysis;
    std::unique_ptr<AudioCapture> m_capture;
    QDateTime m_heardBefore; // the last audio of an earlier run
};
