#pragma once

#include <QtGlobal>

#include <vector>

// Brings audio to another rate as it streams in: a windowed-sinc low pass at the input rate (only
// when the rate goes down, against aliasing), evaluated only where output samples fall, and a
// linear step between the two filtered input samples around each output sample.
class Resampler
{
public:
    Resampler(double inputRate, double outputRate);

    // Appends the output samples that `samples` completes to `output`.
    void run(const float *samples, qsizetype count, std::vector<float> &output);

private:
    float filtered(qint64 index) const;

    double m_stride;
    int m_half = 0;
    std::vector<float> m_taps;
    std::vector<float> m_input;
    qint64 m_first = 0; // input index of m_input[0]
    double m_position = 0;
    qint64 m_produced = 0;
};
