/*
 * Turns one frame of samples into log-mel band values: window, real FFT, magnitudes, weighted
 * sums, logarithm. The constructor works out the window and the band weights once and keeps only
 * the bins that count for each band, so a frame costs few multiplications. Frames share scratch
 * buffers, so one object must not be used by two threads at once.
 */
#include "LogMelSpectrogram.h"

#include <kiss_fftr.h>

#include <cmath>
#include <numbers>

namespace {

double hertzToMel(double hertz)
{
    return 1127.0 * std::log1p(hertz / 700.0);
}

}

LogMelSpectrogram::LogMelSpectrogram()
    : m_fft(kiss_fftr_alloc(fftLength, 0, nullptr, nullptr))
    , m_window(window())
    , m_time(fftLength, 0.0f)
    , m_spectrum(2 * bins)
    , m_magnitude(bins)
{
    const std::vector<float> weights = melWeights();
    for (int band = 0; band < bands; ++band) {
        int first = bins, last = -1;
        for (int bin = 0; bin < bins; ++bin) {
            if (weights[size_t(bin) * bands + size_t(band)] > 0) {
                first = std::min(first, bin);
                last = bin;
            }
        }
        Band &b = m_bands[size_t(band)];
        // A band that no bin falls into gets an empty weight list, and its output is then just the
        // logarithm of the offset.
        b.firstBin = last < 0 ? 0 : first;
        for (int bin = b.firstBin; bin <= last; ++bin)
            b.weights.push_back(weights[size_t(bin) * bands + size_t(band)]);
    }
}

LogMelSpectrogram::~LogMelSpectrogram()
{
    kiss_fftr_free(m_fft);
}

std::vector<float> LogMelSpectrogram::window()
{
    std::vector<float> w(frameLength);
    for (int n = 0; n < frameLength; ++n)
        w[size_t(n)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / frameLength));
    return w;
}

std::vector<float> LogMelSpectrogram::melWeights()
{
    std::vector<float> weights(size_t(bins) * bands, 0.0f);
    const double low = hertzToMel(lowestHz);
    const double high = hertzToMel(highestHz);
    // The 64 bands need 66 edges, 0 to 65: a band's centre is the lower edge of the next band, so
    // neighbours overlap by half.
    const auto edge = [&](int i) { return low + (high - low) * i / (bands + 1); };
    for (int bin = 1; bin < bins; ++bin) {
        const double mel = hertzToMel(double(sampleRate) / 2 * bin / (bins - 1));
        for (int band = 0; band < bands; ++band) {
            const double lower = edge(band), center = edge(band + 1), upper = edge(band + 2);
            const double rising = (mel - lower) / (center - lower);
            const double falling = (upper - mel) / (upper - center);
            weights[size_t(bin) * bands + size_t(band)] = float(std::max(0.0, std::min(rising, falling)));
        }
    }
    return weights;
}

void LogMelSpectrogram::frame(const float *samples, float *logMel)
{
    // Only the first 400 values are rewritten; the other 112 stay zero from construction, since
    // the forward transform leaves its input alone.
    for (int n = 0; n < frameLength; ++n)
        m_time[size_t(n)] = samples[n] * m_window[size_t(n)];
    auto *spectrum = reinterpret_cast<kiss_fft_cpx *>(m_spectrum.data());
    kiss_fftr(m_fft, m_time.data(), spectrum);
    for (int bin = 0; bin < bins; ++bin)
        m_magnitude[size_t(bin)] = std::sqrt(spectrum[bin].r * spectrum[bin].r + spectrum[bin].i * spectrum[bin].i);
    for (int band = 0; band < bands; ++band) {
        const Band &b = m_bands[size_t(band)];
        float sum = 0;
        for (size_t k = 0; k < b.weights.size(); ++k)
            sum += b.weights[k] * m_magnitude[size_t(b.firstBin) + k];
        // The offset keeps silence finite: a sum of 0 gives ln(0.001), about -6.9.
        logMel[band] = std::log(sum + logOffset);
    }
}
