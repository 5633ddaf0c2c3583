#pragma once

#include <array>
#include <memory>
#include <vector>

struct kiss_fftr_state;

// What the sound classifier measures of one 0.5 s window of 16 kHz audio. Every feature is scaled
// to about 0 to 1, so the weights of one label can be compared with each other.
struct SoundFeatures
{
    enum Index {
        Band63,       // share of the window's power in the octave 62.5–125 Hz ...
        Band125,
        Band250,
        Band500,
        Band1k,
        Band2k,
        Band4k,       // ... and in 4–8 kHz
        Centroid,     // spectral centroid, kHz / 4
        Flatness,     // geometric over arithmetic mean of the spectrum: 1 for white noise, near 0 for tones
        Rolloff,      // frequency under which 85 % of the power lies, kHz / 8
        Flux,         // mean change of the octave levels from frame to frame, dB / 10
        Onset,        // sharpest rise of the 3 ms envelope over the 25 ms before it, dB / 30
        Onsets,       // distinct onsets in the window / 4
        Burst,        // how long the loudest burst stays within 15 dB of its peak, s / 0.5 (1 without a burst)
        Decay,        // how far the loudest burst falls in the 100 ms after its peak, dB / 40
        Sustain,      // share of the frames within 10 dB of the loudest one
        Harmonicity,  // periodicity of the loud frames (normalised autocorrelation peak)
        Voiced,       // share of the frames that are clearly periodic
        Pitch,        // median pitch of the voiced frames, octaves above 100 Hz / 3 (0 when none)
        PitchSpread,  // spread of that pitch across the window, octaves
        Modulation,   // depth of the 2–8 Hz loudness modulation (syllable rate)
        Contrast,     // loudest 3 ms block above the window's quiet floor, dB / 40
        Count
    };

    std::array<float, Count> values{};
    float peakDb = -120; // loudest 32 ms frame, dB relative to full scale
    // Of the window's loudest sound (its 6 ms within 20 dB of the loudest 3 ms): its sharpest step
    // over the 25 ms before, as a share of its climb from 25 to 75 ms before (0 to 1; 0 when that
    // lies before the window). A clap or a snap leaps from the quiet in one step; a knuckle's knock
    // touches first and climbs in stages.
    float leap = 0;
    // The share of the loudest 32 ms frame's power below 250 Hz (0 to 1): a clap or a snap holds
    // little there, a thud on a heavy door most of its power.
    float low = 0;

    float operator[](int index) const { return values[index]; }
    static const char *name(int index);
};

// Measures windows of 16 kHz audio: 32 ms frames (512 samples, Hann window) every 250 samples,
// their spectrum and autocorrelation by FFT, and a 3 ms loudness envelope for onsets.
class SoundFeatureExtractor
{
public:
    static constexpr int sampleRate = 16000;
    static constexpr int frameLength = 512;
    static constexpr int frameHop = 250;      // 8 frames per 0.125 s step
    static constexpr int blockLength = 50;    // 40 envelope blocks per step
    static constexpr int windowLength = 8000; // 0.5 s
    static constexpr int framesPerWindow = (windowLength - frameLength) / frameHop + 1;
    static constexpr int blocksPerWindow = windowLength / blockLength;

    SoundFeatureExtractor();
    ~SoundFeatureExtractor();
    SoundFeatureExtractor(const SoundFeatureExtractor &) = delete;
    SoundFeatureExtractor &operator=(const SoundFeatureExtractor &) = delete;

    static constexpr int stepLength = windowLength / 4; // 0.125 s between a stream's windows
    static constexpr int framesPerStep = stepLength / frameHop;

    // Measures `samples`, which holds windowLength samples (the window in full).
    SoundFeatures measure(const float *samples);
    // The same for the window one step after the one measured last (a stream's next window):
    // the frames the two share are taken from the last measure instead of being measured again.
    // Measures in full when nothing was measured yet.
    SoundFeatures measureNext(const float *samples);

private:
    struct Frame
    {
        float db = -120;
        std::array<float, 7> bandDb{};
        float flatness = 0;
        float harmonicity = 0;
        float pitch = 0; // Hz; 0 when not periodic
    };
    // Measures one frame and writes its power spectrum to `power` (one value per bin).
    Frame measureFrame(const float *samples, float *power);
    // Measures the frames from `known` on; those before are the last measure's, moved one step.
    SoundFeatures measureWindow(const float *samples, int known);

    kiss_fftr_state *m_forward = nullptr;
    kiss_fftr_state *m_inverse = nullptr;
    std::vector<float> m_hann;
    std::vector<float> m_hannCorrelation; // the window's own autocorrelation, to undo its taper
    std::vector<float> m_time;            // scratch: a frame, zero padded
    std::vector<float> m_spectrumSum;     // power of the loud frames, summed per bin
    std::vector<Frame> m_frames;
    std::vector<float> m_framePower;      // each frame's power spectrum, in the order of m_frames
    bool m_measured = false;              // m_frames and m_framePower hold the last window's
    std::vector<float> m_complex;         // scratch: a spectrum as (real, imaginary) pairs
    std::vector<float> m_blocksDb;
    std::vector<float> m_pitches;         // scratch: the voiced frames' pitches
    std::vector<float> m_sorted;          // scratch: for a median or a percentile
};
