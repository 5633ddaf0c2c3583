#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <span>

class AnalysisThread;
class AudioCapture;
class AudioSystem;

// One microphone of the sound server heard by a tool's analyser on a thread of its own: the
// recording goes through a ring to the analysis thread, which hands it to the analyser in pieces
// of the tool's size; what the analyser reports, and the end of a recording that stops by itself,
// come back to the GUI thread while this object exists. Nothing is recorded or kept: the audio
// only passes through the analyser. Made, started, stopped and dropped on the GUI thread; dropping
// it never waits for the analysis thread.
class MicAnalysis
{
public:
    class Relay;

    // Given to the analyser: sends a function to the GUI thread, where it runs after the ones sent
    // before it, unless the MicAnalysis that gave it is gone by then.
    class ToGui
    {
    public:
        void operator()(std::function<void()> function) const;

    private:
        friend class MicAnalysis;
        explicit ToGui(std::shared_ptr<Relay> relay) : m_relay(std::move(relay)) {}
        std::shared_ptr<Relay> m_relay;
    };

    // Runs on the analysis thread with each piece of the recording, in order. It may outlive this
    // object: it holds what it works on and reaches the GUI thread's world only through `toGui`.
    using Analyser = std::function<void(std::span<const float> piece, const ToGui &toGui)>;

    struct Recording
    {
        QString source;
        int sampleRate = 16000; // mono, at the analyser's own rate: the server converts for us
        // What the server delivers at a time: the capture and the analysis thread each wake once
        // a delivery.
        int deliveryFrames = 0;
        // The most the analyser takes at a time; 0 for whatever has arrived.
        int pieceFrames = 0;
    };

    explicit MicAnalysis(AudioSystem &audio);
    ~MicAnalysis();
    MicAnalysis(const MicAnalysis &) = delete;
    MicAnalysis &operator=(const MicAnalysis &) = delete;

    // Starts hearing `recording.source` (true), or nothing when already running (true). False
    // when the server refused; nothing runs then. `onEnded` runs on the GUI thread when the
    // recording ends by itself (the device went away, the server stopped) while this still runs;
    // it may drop this object.
    bool start(const Recording &recording, Analyser analyser, std::function<void()> onEnded);
    // Safe when not running; start() may follow. Reports of work already under way still come.
    void stop();
    bool isRunning() const { return m_capture != nullptr; }
    // When audio last arrived; invalid before the first. Kept across stop().
    QDateTime heard() const;

private:
    AudioSystem &m_audio;
    std::function<void()> m_onEnded;
    QDateTime m_heardBefore; // the last audio of an earlier run
    std::shared_ptr<Relay> m_relay;
    std::unique_ptr<AnalysisThread> m_analysis;
    // Declared after the analysis so that it goes first: the ring's writer is done before the thread.
    std::unique_ptr<AudioCapture> m_capture;
};
