#pragma once

#include "ClassifierGate.h"
#include "CueDetector.h"
#include "CueTypes.h"
#include "EchoRemover.h"
#include "SoundClassifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// Two equal second-order sections of the audio EQ cookbook (Q = 1/√2) in series.
class CookbookFilter
{
public:
    // Filters in place.
    void run(std::span<float> samples);

    bool operator==(const CookbookFilter &) const = default;

protected:
    enum class Kind { HighPass, LowPass };
    // The cutoff is held below 0.4 × the sample rate.
    CookbookFilter(Kind kind, double sampleRate, double cutoff);

private:
    struct Section
    {
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // fixed when built
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;         // the previous two inputs and outputs
        bool operator==(const Section &) const = default;
    };
    std::array<Section, 2> m_sections;
};

// A steep high-pass. While another app plays, it keeps music's bass and voices out of what the
// detector measures; claps and snaps keep most of their energy above 3 kHz.
class HighPass : public CookbookFilter
{
public:
    HighPass(double sampleRate, double cutoff) : CookbookFilter(Kind::HighPass, sampleRate, cutoff) {}
};

// A steep low-pass: what of a sound lies in the bass.
class LowPass : public CookbookFilter
{
public:
    LowPass(double sampleRate, double cutoff) : CookbookFilter(Kind::LowPass, sampleRate, cutoff) {}
};

// The loudness of 10 ms frames, a frame at a time; a frame may begin in one buffer and end in the
// next.
struct FrameMeter
{
    explicit FrameMeter(double sampleRate);

    // The level in dB of the frame this sample completes: 20 log10 of its RMS, or -180 for
    // silence (an RMS of 1e-9 or less).
    std::optional<float> add(float sample)
    {
        sum += double(sample * sample);
        if (++count < frameLength)
            return std::nullopt;
        const float rms = float(std::sqrt(sum / double(frameLength)));
        sum = 0;
        count = 0;
        return rms > 1e-9f ? 20.0f * std::log10(rms) : -180.0f;
    }

    int frameLength = 1; // samples per frame: the rate × 0.01, rounded, at least 1
    double sum = 0;      // of the squared samples of the frame so far
    int count = 0;       // samples of the frame so far
};

// The loudest 2.5 ms of each frame, beside the frame meter: while another app plays, a clap of a
// few milliseconds that straddles two frames is averaged with the music around it in both, and
// rises less over the frame before it than it stands out of the music; its loudest block keeps
// its level. Steady music measures almost the same either way.
struct BlockPeakMeter
{
    explicit BlockPeakMeter(double sampleRate);

    void add(float sample)
    {
        sum += double(sample * sample);
        if (++count == blockLength) {
            loudest = std::max(loudest, sum / blockLength);
            sum = 0;
            count = 0;
        }
    }
    // The level in dB of the loudest block since the last frame (a block still filling counts
    // with what it has), then starts afresh with the next frame; -180 for silence.
    float take()
    {
        const double power = std::max(loudest, count ? sum / count : 0.0);
        loudest = 0;
        sum = 0;
        count = 0;
        return power > 1e-18 ? 10.0f * float(std::log10(power)) : -180.0f;
    }

    int blockLength = 1; // samples: the rate × 0.0025, rounded, at least 1
    double sum = 0;
    int count = 0;
    double loudest = 0;  // mean square of the loudest whole block of the frame so far
};

// The classifier's windows on their way to the gate. The classifier may hand them over from any
// thread; the lock is held only to append one or to take them all.
class WindowInbox
{
public:
    void append(const SoundWindow &window);
    // Every window waiting, by end time (equal ends in the order they came), leaving none.
    std::vector<SoundWindow> drain();

private:
    std::mutex m_lock;
    std::vector<SoundWindow> m_windows;
};

// The sound classifier over one capture: each verdict becomes a window of the four labels the
// gate reads and waits in the inbox until the pipeline takes it.
class StreamClassifier
{
public:
    StreamClassifier(const SoundClassifier &classifier, double sampleRate);

    // Classifies the samples; the windows they complete are in the inbox when this returns.
    void analyze(std::span<const float> samples);
    WindowInbox &inbox() { return m_inbox; }

    static SoundWindow window(const SoundVerdict &verdict);

private:
    WindowInbox m_inbox;
    std::unique_ptr<SoundClassifier::Stream> m_stream;
};

// Turns microphone audio into cue events: each buffer's 10 ms levels go through the detector,
// and the classifier's windows through its gate. One pipeline serves one capture and is used by
// one thread at a time.
class CuePipeline
{
public:
    static constexpr double playingCutoff = 3000;
    // While the echo of what the computer plays is taken out, the levels are measured above this
    // instead: the music is gone but for what the canceller leaves, most of it in the bass, where
    // a room rings longest; above 3 kHz alone, a clap's or a snap's ring stands so far over the
    // microphone's faint hiss there that it takes it half a second to count as quiet again, and
    // a double snap seemed to have noise between its snaps.
    static constexpr double echoBassCutoff = 500;
    // While the music is heard: the bass a sound that stands out is heard without, and the band
    // in which it is told whether that bass is the sound's own.
    static constexpr double bassCutoff = 300;
    static constexpr double bassBand = 250;
    // A sound brings bass of its own when the bass band rises this far over its loudest of the
    // frames just before the sound.
    static constexpr float ownBassDB = 6;
    static constexpr int bassFramesBefore = 3;

    // `classifier` null: no classifier, so every double or triple is rejected as not caught up.
    CuePipeline(double sampleRate, Sensitivity sensitivity, CueSound sound, const SoundClassifier *classifier);

    // Handles one buffer of mono samples at the pipeline's rate; the events it raised, in order.
    // Once the echo of what the computer plays is found, it is taken out first (see hearPlayed)
    // and everything below works on what is left. While another app plays, the levels are
    // measured on a high-passed copy, so the music's low end does not hide a clap; the classifier
    // hears the buffer as the microphone took it, the
    // only way it learnt claps and snaps (high-passed they sound like typing to it). While another
    // app plays, the classifier gets only the sounds that stand out of what the microphone hears
    // as the detector measures them and begin as a transient does, each from its onset until it
    // sinks back into the music, and the music between them 30 dB down (also before the detector
    // has found the music audible, which takes it seconds and never comes for music with little
    // above 3 kHz that the classifier hears in full): over half a second of music a clap's few
    // dozen milliseconds were lost in its window, so the classifier named the music and the gate
    // refused the claps. A beat of the music (a sound
    // keeping an even series with the ones before it, as the detector finds it) stands out too but
    // is heard down with the music. A sound that stands out is heard without the music's bass
    // (under bassCutoff) unless it brings bass of its own (a drum, a knock): sustained bass of the
    // music heard in full with a clap made the clap's window the music's. While another app plays,
    // each frame is measured by its loudest 2.5 ms (BlockPeakMeter). Windows the classifier finds
    // in this buffer reach the gate with the next one.
    std::vector<CueEvent> process(std::span<const float> buffer);

    bool macIsPlaying() const { return m_macIsPlaying; }
    // A change starts the filter afresh; turning it off also ends the detector's own finding that
    // playback is audible. Either way what was played before is forgotten.
    void setMacIsPlaying(bool playing);

    // What the computer plays (the default output's monitor), mono at the pipeline's rate, in
    // order. While another app plays, its echo is taken out of what the microphone heard before
    // anything measures or hears it, so that a clap need not stand out of the music the computer
    // itself plays; the high-pass and the rest still work on what is left. Ignored while no other
    // app plays.
    void hearPlayed(std::span<const float> played);
    // The played samples given next began `leadSeconds` before the next buffer process() gets
    // (see EchoCanceller::startPlayed). While the echo is taken out, the microphone's samples wait
    // in the pipeline for the played sound their echo comes from (see EchoRemover); their events
    // come with a later buffer.
    void startPlayed(double leadSeconds);
    const EchoCanceller &echoCanceller() const { return m_echo.canceller(); }

    const FrameMeter &meter() const { return m_meter; }
    const HighPass &highPass() const { return m_highPass; }

    // The detector and its gate; the listener changes the sensitivity and sound through it.
    CueDetector detector;

private:
    // What process() does with the samples once the echo is out of them.
    std::vector<CueEvent> hear(std::span<const float> buffer);
    // Sets the classifier's gain over the frame whose level was just measured and fed to the
    // detector, ending at sample `last` of this buffer.
    void expandFrame(float level, float bass, size_t last);
    // Where the sound that stands out in the frame [first, last] of this buffer begins.
    size_t soundStart(size_t first, size_t last) const;

    double m_sampleRate;
    bool m_macIsPlaying = false;
    EchoRemover m_echo;
    FrameMeter m_meter;
    BlockPeakMeter m_blocks; // while another app plays
    HighPass m_highPass;
    HighPass m_echoBassCutter;           // while the echo is taken out
    std::vector<float> m_withoutEchoBass; // what is measured then
    std::vector<float> m_filtered; // the measured copy while another app plays
    std::vector<float> m_heard;    // what the classifier hears while the music is heard too
    std::vector<float> m_withoutBass; // the buffer as the microphone took it, without the bass
    std::vector<float> m_bass;     // the bass band of the buffer as the microphone took it
    HighPass m_bassCutter;
    LowPass m_bassMeter;
    double m_bassSum = 0;          // of the frame being measured, in the bass band
    std::array<float, bassFramesBefore> m_bassBefore{}; // bass levels of the latest frames, dB
    float m_bassAtOpen = -180;     // the loudest of them when the sound that is heard began
    bool m_ownBass = false;        // the sound heard in full brings bass of its own
    bool m_cut = false;            // the last frame was heard without the bass
    bool m_expanding = false;
    bool m_open = false;           // the classifier hears the sound in full
    float m_gain = 1.0f;           // at the end of the last frame
    std::unique_ptr<StreamClassifier> m_classifier;
};
