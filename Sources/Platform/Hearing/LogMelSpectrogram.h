#pragma once

#include <array>
#include <vector>

struct kiss_fftr_state;

// The log-mel front end of the YAMNet sound model, for one 10 ms frame of 16 kHz audio at a time:
// 400 samples (25 ms) under a periodic Hann window, zero padded to 512, the magnitude of their
// spectrum, 64 triangular mel bands from 125 to 7,500 Hz, and log(mel + 0.001).
class LogMelSpectrogram
{
public:
    static constexpr int sampleRate = 16000;
    static constexpr int frameLength = 400;
    static constexpr int hop = 160;
    static constexpr int fftLength = 512;
    static constexpr int bins = fftLength / 2 + 1;
    static constexpr int bands = 64;
    static constexpr double lowestHz = 125;
    static constexpr double highestHz = 7500;
    static constexpr float logOffset = 0.001f;

    LogMelSpectrogram();
    ~LogMelSpectrogram();
    LogMelSpectrogram(const LogMelSpectrogram &) = delete;
    LogMelSpectrogram &operator=(const LogMelSpectrogram &) = delete;

    // Writes the `bands` log-mel values of the frame of frameLength samples at `samples`.
    void frame(const float *samples, float *logMel);

    // The window, frameLength values.
    static std::vector<float> window();
    // The weight of every spectrum bin in every band, [bin][band]: triangles evenly spaced on the
    // mel scale (1127 ln(1 + f / 700)); the DC bin weighs nothing.
    static std::vector<float> melWeights();

private:
    struct Band
    {
        int firstBin = 0;
        std::vector<float> weights;
    };

    kiss_fftr_state *m_fft = nullptr;
    std::vector<float> m_window;
    std::array<Band, bands> m_bands;
    std::vector<float> m_time;     // a frame, windowed and zero padded
    std::vector<float> m_spectrum; // (real, imaginary) pairs
    std::vector<float> m_magnitude;
};
