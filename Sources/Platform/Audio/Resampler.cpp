/*
 * Streams audio through a rate change, block by block. The constructor builds low-pass taps only
 * when the rate drops; each run() appends input, emits outputs whose neighbours have arrived, then
 * trims history. Input indices count from the stream's start, so block boundaries leave no seam.
 */
#include "Resampler.h"

#include <cmath>
#include <numbers>

Resampler::Resampler(double inputRate, double outputRate) : m_stride(inputRate / outputRate)
{
    if (m_stride > 1.0) {
        // 48000 to 16000 gives stride 3, half-width 24, 49 taps and cutoff 0.15.
        m_half = int(std::ceil(8 * m_stride));
        const double cutoff = 0.45 / m_stride; // of the input rate
        for (int k = -m_half; k <= m_half; ++k) {
            const double x = 2 * cutoff * k;
            const double sinc = k == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double hann = 0.5 + 0.5 * std::cos(std::numbers::pi * k / (m_half + 1));
            m_taps.push_back(float(2 * cutoff * sinc * hann));
        }
    }
    m_input.assign(size_t(m_half), 0.0f); // silence before the stream began
    m_first = -m_half;
}

void Resampler::run(const float *samples, qsizetype count, std::vector<float> &output)
{
    m_input.insert(m_input.end(), samples, samples + count);
    const qint64 available = m_first + qint64(m_input.size()); // input index one past the last
    for (;;) {
        const qint64 i = qint64(std::floor(m_position));
        // Interpolation reads i + 1, whose filter reaches m_half further; at half-width 24 the
        // first output needs 26 samples.
        if (i + 1 + m_half >= available)
            break;
        const float fraction = float(m_position - double(i));
        const float a = filtered(i);
        const float b = fraction > 0 ? filtered(i + 1) : a;
        output.push_back(a + (b - a) * fraction);
        ++m_produced;
        // Multiplying the count, rather than adding the stride repeatedly, keeps rounding errors
        // from accumulating.
        m_position = double(m_produced) * m_stride;
    }
    const qint64 keepFrom = qint64(std::floor(m_position)) - m_half;
    if (keepFrom > m_first) {
        m_input.erase(m_input.begin(), m_input.begin() + (keepFrom - m_first));
        m_first = keepFrom;
    }
}

float Resampler::filtered(qint64 index) const
{
    const float *x = m_input.data() + (index - m_first);
    if (m_taps.empty())
        return *x;
    float sum = 0;
    for (int k = -m_half; k <= m_half; ++k)
        sum += m_taps[size_t(k + m_half)] * x[k];
    return sum;
}
