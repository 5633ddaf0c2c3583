#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

// Audio at 16 kHz: quiet room noise with a 5 ms burst, sharp and decaying, at each of the given
// seconds.
inline std::vector<float> bursts(const std::vector<double> &at, double seconds = 2.0)
{
    std::vector<float> samples(size_t(seconds * 16000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.0005f * float(std::sin(double(i) * 1.7));
    for (const double start : at)
        for (size_t i = 0; i < 80; ++i)
            samples[size_t(start * 16000) + i] = (i % 2 ? 0.5f : -0.5f) * float(80 - i) / 80;
    return samples;
}

// Music the computer plays, as a loudspeaker gives it: a chord of bright notes changing every
// quarter second, and a cymbal's hiss, loud above 3 kHz where the claps are measured.
inline std::vector<float> playedMusic(double seconds)
{
    std::vector<float> music(size_t(seconds * 16000));
    uint32_t noise = 12345;
    const double roots[] = {220.0, 246.9, 261.6, 293.7, 329.6, 349.2, 392.0};
    for (size_t i = 0; i < music.size(); ++i) {
        const size_t note = i / 4000;
        const double t = double(i % 4000) / 16000;
        double sample = 0;
        for (int harmonic = 1; harmonic <= 24; ++harmonic)
            sample += std::sin(2 * std::numbers::pi * roots[(note * 3) % 7] * harmonic * double(i) / 16000) / harmonic;
        noise = noise * 1664525u + 1013904223u;
        sample = 0.05 * sample * std::exp(-3 * t) + 0.02 * (double(noise >> 8) / double(1 << 24) - 0.5);
        music[i] = float(sample);
    }
    return music;
}

// How the microphone hears what was played: `delay` seconds late, with a room's reflections.
inline std::vector<float> heardThroughTheRoom(const std::vector<float> &played, double delay)
{
    const auto late = size_t(delay * 16000);
    const std::vector<std::pair<size_t, float>> reflections = {{0, 0.8f}, {37, 0.35f}, {181, -0.2f}, {603, 0.12f}, {1290, 0.06f}};
    std::vector<float> heard(played.size());
    for (size_t i = late; i < heard.size(); ++i)
        for (const auto &[at, gain] : reflections)
            if (i - late >= at)
                heard[i] += gain * played[i - late - at];
    return heard;
}
