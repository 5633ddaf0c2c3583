#pragma once

#include <cmath>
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
