#pragma once

#include "CueEngine.h"
#include "MicAnalysis.h"
#include "PlayedRecording.h"

#include <QMetaObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class AudioSystem;
class SoundClassifier;

// Hears the default microphone for Tappora: the sound server records it in mono at the
// classifier's rate, and the kit's microphone analysis hands it in 50 ms pieces to a cue pipeline on
// an analysis thread of the listener's own; the events come back to the GUI thread in order.
// While another app plays, what the default output plays (its monitor) is recorded beside it, so
// that the pipeline can take the music's echo out of the microphone's sound. Nothing is recorded or
// kept: the audio only passes through the pipeline.
//
// A new default microphone, or a recording that ends by itself, rebuilds the capture with the
// last tuning; when that fails the listener stays stopped until the engine starts it again.
class MicListener final : public CueListening
{
public:
    static constexpr int sampleRate = 16000; // the classifier's own: the server converts for us
    static constexpr int pieceFrames = 800;  // 50 ms: what the pipeline measures and judges at a time
    // What the server delivers at a time: 200 ms, so the capture and the analysis thread each
    // wake five times a second; the pipeline still takes the delivery 50 ms at a time.
    static constexpr int captureFrames = 3200;

    MicListener(AudioSystem &audio, const SoundClassifier &classifier);
    ~MicListener() override;

    std::optional<QString> start(Sensitivity sensitivity, CueSound sound, OnEvent onEvent) override;
    void stop() override;
    void setTuning(Sensitivity sensitivity, CueSound sound) override;
    void setMacIsPlaying(bool playing) override;
    bool isRunning() const override { return m_mic.isRunning(); }

    // The microphone being heard; empty when stopped.
    const QString &source() const { return m_source; }

    // What the GUI thread asks of a running pipeline, picked up on the analysis thread before
    // its next piece of audio.
    struct Requests
    {
        std::atomic<unsigned> tuning{0}; // a count of re-tunings, the sensitivity and the sound
        std::atomic<bool> macIsPlaying{false};
    };

    // The output whose sound is recorded beside the microphone; empty when none is.
    const QString &playedSource() const { return m_played.source(); }

private:
    void restart();
    // Records what the default output plays while the microphone is heard and another app plays,
    // and stops otherwise; a new default output is followed.
    void followPlayed();

    AudioSystem &m_audio;
    const SoundClassifier &m_classifier;
    Sensitivity m_sensitivity = Sensitivity::Normal;
    CueSound m_sound = CueSound::Snap;
    bool m_macIsPlaying = false;
    OnEvent m_onEvent;
    QString m_source;
    std::shared_ptr<Requests> m_requests;
    QMetaObject::Connection m_watch;
    MicAnalysis m_mic;
    PlayedRecording m_played;
};
