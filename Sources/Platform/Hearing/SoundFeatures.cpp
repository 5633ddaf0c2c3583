/*
 * Measures a window of sound as a fixed set of numbers for the classifier. Each overlapping frame
 * yields its level, band powers, flatness and pitch; the window's features are then drawn from all
 * frames together and from a finer envelope of short blocks. Frames and their power spectra are
 * kept between calls, so consecutive windows measure only the frames that are new. The scratch
 * buffers and kept frames belong to one stream: an extractor must not be shared between streams or
 * threads.
 */
#include "SoundFeatures.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int fftLength = 2 * SoundFeatureExtractor::frameLength; // zero padded, so the autocorrelation does not wrap
constexpr int bins = fftLength / 2 + 1;
constexpr double binHz = double(SoundFeatureExtractor::sampleRate) / fftLength;
// Octave edges in bins: 62.5, 125, 250, ... 8000 Hz.
constexpr std::array<int, 8> bandEdges{4, 8, 16, 32, 64, 128, 256, bins};
// Pitches looked for: 80 Hz (a low voice) to 1 kHz (a whistle, a bark's top).
constexpr int shortestLag = SoundFeatureExtractor::sampleRate / 1000;
constexpr int longestLag = SoundFeatureExtractor::sampleRate / 80;
// Added before logarithms, so that silence gives -120 dB instead of minus infinity, and used as
// the level below which a sum counts as nothing.
constexpr float tiny = 1e-12f;
// A stream's next window starts whole frames later, so its first frames are the last ones of the
// window before.
static_assert(SoundFeatureExtractor::stepLength % SoundFeatureExtractor::frameHop == 0);
static_assert(SoundFeatureExtractor::framesPerStep < SoundFeatureExtractor::framesPerWindow);

float toDb(double power)
{
    return float(10.0 * std::log10(power + tiny));
}

float clamp(double value, double low, double high)
{
    return float(std::clamp(value, low, high));
}

}

const char *SoundFeatures::name(int index)
{
    static constexpr std::array<const char *, Count> names{
        "Band63", "Band125", "Band250", "Band500", "Band1k", "Band2k", "Band4k", "Centroid", "Flatness", "Rolloff",
        "Flux", "Onset", "Onsets", "Burst", "Decay", "Sustain", "Harmonicity", "Voiced", "Pitch", "PitchSpread",
        "Modulation", "Contrast"};
    return index >= 0 && index < Count ? names[index] : "";
}

SoundFeatureExtractor::SoundFeatureExtractor()
    : m_forward(kiss_fftr_alloc(fftLength, 0, nullptr, nullptr))
    , m_inverse(kiss_fftr_alloc(fftLength, 1, nullptr, nullptr))
    , m_hann(frameLength)
    , m_hannCorrelation(longestLag + 1)
    , m_time(fftLength)
    , m_spectrumSum(bins)
    , m_frames(framesPerWindow)
    , m_framePower(size_t(framesPerWindow) * bins)
    , m_complex(2 * bins)
    , m_blocksDb(blocksPerWindow)
{
    for (int n = 0; n < frameLength; ++n)
        m_hann[n] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / frameLength));
    double energy = 0;
    for (float w : m_hann)
        energy += double(w) * w;
    // The window's own autocorrelation, 1 at lag 0 and falling as the shifted copies overlap less.
    // Dividing by it in measureFrame undoes that fall, so that long periods are not rated lower
    // than short ones.
    for (int lag = 0; lag <= longestLag; ++lag) {
        double sum = 0;
        for (int n = 0; n + lag < frameLength; ++n)
            sum += double(m_hann[n]) * m_hann[n + lag];
        m_hannCorrelation[lag] = float(sum / energy);
    }
}

SoundFeatureExtractor::~SoundFeatureExtractor()
{
    kiss_fftr_free(m_forward);
    kiss_fftr_free(m_inverse);
}

// Writes the frame's `bins` power values to `power` and returns the measures drawn from them. It
// overwrites m_time and m_complex. Harmonicity and pitch are set together at the end; the early
// returns leave both as constructed.
SoundFeatureExtractor::Frame SoundFeatureExtractor::measureFrame(const float *samples, float *power)
{
    Frame frame;
    double squares = 0;
    for (int n = 0; n < frameLength; ++n) {
        squares += double(samples[n]) * samples[n];
        m_time[n] = samples[n] * m_hann[n];
    }
    // The inverse transform below fills this buffer to its end, so the padding must be cleared
    // again for every frame.
    std::fill(m_time.begin() + frameLength, m_time.end(), 0.0f);
    frame.db = toDb(squares / frameLength);

    auto *spectrum = reinterpret_cast<kiss_fft_cpx *>(m_complex.data());
    kiss_fftr(m_forward, m_time.data(), spectrum);
    for (int k = 0; k < bins; ++k)
        power[k] = spectrum[k].r * spectrum[k].r + spectrum[k].i * spectrum[k].i;

    double logSum = 0;
    double sum = 0;
    for (int k = bandEdges.front(); k < bins; ++k) {
        logSum += std::log(double(power[k]) + tiny);
        sum += power[k];
    }
    const int counted = bins - bandEdges.front();
    // Geometric mean over arithmetic mean: 1 when all bins are equal, near 0 for a pure tone. Two
    // bins of 1 and 4 would give 2 / 2.5 = 0.8.
    frame.flatness = sum > tiny ? clamp(std::exp(logSum / counted) / (sum / counted), 0, 1) : 0;
    for (int b = 0; b < 7; ++b) {
        double band = 0;
        for (int k = bandEdges[b]; k < bandEdges[b + 1]; ++k)
            band += power[k];
        frame.bandDb[b] = toDb(band);
    }

    // Autocorrelation as the inverse transform of the power spectrum.
    for (int k = 0; k < bins; ++k) {
        spectrum[k].r = power[k];
        spectrum[k].i = 0;
    }
    kiss_fftri(m_inverse, spectrum, m_time.data());
    // Lag 0 holds the frame's energy. Later values are divided by it, which also cancels the scale
    // factor that the unnormalized transforms leave in.
    const float r0 = m_time[0];
    if (r0 <= tiny)
        return frame;
    // Search only past the first zero crossing: a low rumble correlates with itself at every
    // short lag without being periodic.
    int lag = 1;
    while (lag <= longestLag && m_time[lag] > 0)
        ++lag;
    float best = 0;
    int bestLag = 0;
    // If the curve never fell to zero, lag is already past longestLag, the loop does not run and
    // the frame counts as having no pitch.
    for (lag = std::max(lag, shortestLag); lag <= longestLag; ++lag) {
        const float value = m_time[lag] / r0 / m_hannCorrelation[lag];
        if (value > best) {
            best = value;
            bestLag = lag;
        }
    }
    if (bestLag == 0)
        return frame;
    // The period is the shortest lag that nearly matches the best one, not a multiple of it.
    for (lag = std::max(shortestLag, bestLag / 4); lag < bestLag; ++lag) {
        const float value = m_time[lag] / r0 / m_hannCorrelation[lag];
        const float before = m_time[lag - 1] / r0 / m_hannCorrelation[lag - 1];
        const float after = m_time[lag + 1] / r0 / m_hannCorrelation[lag + 1];
        if (value >= 0.9f * best && value >= before && value >= after) {
            bestLag = lag;
            break;
        }
    }
    // The strength is that of the best lag, even when a shorter one was taken as the period.
    frame.harmonicity = clamp(best, 0, 1);
    frame.pitch = float(sampleRate) / bestLag;
    return frame;
}

// Measures every frame afresh. The frames kept for measureNext are replaced too, so a following
// measureNext takes this window as its predecessor.
SoundFeatures SoundFeatureExtractor::measure(const float *samples)
{
    return measureWindow(samples, 0);
}

// `samples` must start exactly one step after the window measured before; otherwise the kept
// frames describe other audio. The first call has nothing to reuse and measures the whole window.
SoundFeatures SoundFeatureExtractor::measureNext(const float *samples)
{
    if (!m_measured)
        return measureWindow(samples, 0);
    // The frames measured last move one step towards the start.
    std::move(m_frames.begin() + framesPerStep, m_frames.end(), m_frames.begin());
    // The power rows move along with their frames, because the window's spectrum is summed again
    // from all of them. Moving towards the front is sound although the ranges overlap.
    std::move(m_framePower.begin() + ptrdiff_t(framesPerStep) * bins, m_framePower.end(), m_framePower.begin());
    return measureWindow(samples, framesPerWindow - framesPerStep);
}

// `known` is the number of leading frames that are already valid; only the frames from there on
// are measured. The block envelope is worked out anew from the samples each time.
SoundFeatures SoundFeatureExtractor::measureWindow(const float *samples, int known)
{
    SoundFeatures features;
    auto &f = features.values;
    for (int j = known; j < framesPerWindow; ++j)
        m_frames[j] = measureFrame(samples + j * frameHop, m_framePower.data() + ptrdiff_t(j) * bins);
    m_measured = true;
    std::fill(m_spectrumSum.begin(), m_spectrumSum.end(), 0.0f);
    for (int j = 0; j < framesPerWindow; ++j) {
        const float *power = m_framePower.data() + ptrdiff_t(j) * bins;
        for (int k = 0; k < bins; ++k)
            m_spectrumSum[k] += power[k];
    }

    float peak = -120;
    for (const Frame &frame : m_frames)
        peak = std::max(peak, frame.db);
    features.peakDb = peak;
    // Frames more than 25 dB below the peak are mostly background and are left out of the averages
    // below.
    auto isLoud = [&](const Frame &frame) { return frame.db >= peak - 25; };
    {
        const Frame &loudest = *std::max_element(m_frames.begin(), m_frames.end(),
                                                 [](const Frame &a, const Frame &b) { return a.db < b.db; });
        double all = 0;
        for (const float band : loudest.bandDb)
            all += std::pow(10.0, band / 10.0);
        // The two lowest octaves, 62.5 to 250 Hz, as a share of the seven bands in the loudest
        // frame. The decibels must be turned back into power before they can be added.
        const double low = std::pow(10.0, loudest.bandDb[0] / 10.0) + std::pow(10.0, loudest.bandDb[1] / 10.0);
        features.low = all > tiny ? float(low / all) : 0.0f;
    }

    // The spectrum of the whole window; loud frames dominate the sum by their power.
    double total = 0;
    double weighted = 0;
    for (int k = bandEdges.front(); k < bins; ++k) {
        total += m_spectrumSum[k];
        weighted += m_spectrumSum[k] * k * binHz;
    }
    if (total > tiny) {
        for (int b = 0; b < 7; ++b) {
            double band = 0;
            for (int k = bandEdges[b]; k < bandEdges[b + 1]; ++k)
                band += m_spectrumSum[k];
            // Relies on the seven band indices following one another in band order. The bands
            // cover the same bins as the total, so the shares add up to 1.
            f[SoundFeatures::Band63 + b] = float(band / total);
        }
        f[SoundFeatures::Centroid] = clamp(weighted / total / 4000.0, 0, 2);
        double running = 0;
        int k = bandEdges.front();
        // Finds the frequency below which 85% of the power lies. Stopping at the last bin keeps k
        // valid even if rounding keeps the sum short of the mark. A result of 2000 Hz is stored as
        // 0.25.
        for (; k < bins - 1; ++k) {
            running += m_spectrumSum[k];
            if (running >= 0.85 * total)
                break;
        }
        f[SoundFeatures::Rolloff] = clamp(k * binHz / 8000.0, 0, 1);
    }

    int loud = 0;
    int voiced = 0;
    int nearPeak = 0;
    double flatness = 0;
    double harmonicity = 0;
    std::vector<float> &pitches = m_pitches;
    pitches.clear();
    double flux = 0;
    int fluxPairs = 0;
    for (int j = 0; j < framesPerWindow; ++j) {
        const Frame &frame = m_frames[j];
        if (frame.db >= peak - 10)
            ++nearPeak;
        if (!isLoud(frame))
            continue;
        ++loud;
        flatness += frame.flatness;
        harmonicity += frame.harmonicity;
        if (frame.harmonicity >= 0.6f) {
            ++voiced;
            // Octaves above 100 Hz: 200 Hz is 1 and 800 Hz is 3, so equal musical steps count
            // equally at any height.
            pitches.push_back(std::log2(frame.pitch / 100.0f));
        }
        // Change is counted only between neighbouring loud frames, so the jump out of silence does
        // not pass for a changing timbre.
        if (j > 0 && isLoud(m_frames[j - 1])) {
            double change = 0;
            for (int b = 0; b < 7; ++b)
                change += std::abs(frame.bandDb[b] - m_frames[j - 1].bandDb[b]);
            flux += change / 7;
            ++fluxPairs;
        }
    }
    f[SoundFeatures::Sustain] = float(nearPeak) / framesPerWindow;
    if (loud > 0) {
        f[SoundFeatures::Flatness] = float(flatness / loud);
        f[SoundFeatures::Harmonicity] = float(harmonicity / loud);
    }
    // Divided by all frames, whereas harmonicity is averaged over the loud ones: a short tone in a
    // quiet window is highly harmonic but little voiced.
    f[SoundFeatures::Voiced] = float(voiced) / framesPerWindow;
    if (fluxPairs > 0)
        f[SoundFeatures::Flux] = clamp(flux / fluxPairs / 10.0, 0, 2);
    if (!pitches.empty()) {
        std::vector<float> &sorted = m_sorted;
        sorted.assign(pitches.begin(), pitches.end());
        // Puts just the middle value in its place, without a full sort. With an even count this is
        // the upper of the two middle values.
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const float median = sorted[sorted.size() / 2];
        f[SoundFeatures::Pitch] = clamp(median / 3.0, 0, 1.5);
        if (pitches.size() >= 2) {
            // A frame that took the octave above or below is folded back first: chords and
            // rich tones jump octaves without gliding.
            for (float &p : pitches)
                p -= std::round(p - median);
            double mean = 0;
            for (float p : pitches)
                mean += p;
            mean /= double(pitches.size());
            double variance = 0;
            for (float p : pitches)
                variance += (p - mean) * (p - mean);
            f[SoundFeatures::PitchSpread] = clamp(std::sqrt(variance / double(pitches.size())), 0, 1);
        }
    }

    // Syllables come and go 2 to 8 times a second; steady sounds and single bursts do not.
    {
        double mean = 0;
        std::array<double, framesPerWindow> amplitude{};
        for (int j = 0; j < framesPerWindow; ++j) {
            amplitude[j] = std::pow(10.0, m_frames[j].db / 20.0);
            mean += amplitude[j];
        }
        mean /= framesPerWindow;
        // Digital silence has a mean of about 1e-6 because of the -120 dB floor; there is no
        // modulation to relate to it.
        if (mean > 1e-6) {
            const double framesPerSecond = double(sampleRate) / frameHop;
            double power = 0;
            for (int hz = 2; hz <= 8; ++hz) {
                double re = 0;
                double im = 0;
                for (int j = 0; j < framesPerWindow; ++j) {
                    const double phase = 2 * std::numbers::pi * hz * j / framesPerSecond;
                    // One Fourier term for each whole rate from 2 to 8 Hz. Subtracting the mean
                    // keeps a steady level from leaking into them.
                    re += (amplitude[j] - mean) * std::cos(phase);
                    im -= (amplitude[j] - mean) * std::sin(phase);
                }
                power += re * re + im * im;
            }
            // The root mean square over the seven rates, scaled to an amplitude and divided by the
            // mean, so the result is a depth that does not depend on loudness.
            f[SoundFeatures::Modulation] = clamp(std::sqrt(power / 7) * 2 / framesPerWindow / mean, 0, 1.5);
        }
    }

    // The 3 ms envelope: onsets, and the burst after the loudest one.
    for (int i = 0; i < blocksPerWindow; ++i) {
        double squares = 0;
        for (int n = 0; n < blockLength; ++n)
            squares += double(samples[i * blockLength + n]) * samples[i * blockLength + n];
        m_blocksDb[i] = toDb(squares / blockLength);
    }
    std::vector<float> &sortedBlocks = m_sorted;
    sortedBlocks.assign(m_blocksDb.begin(), m_blocksDb.end());
    std::nth_element(sortedBlocks.begin(), sortedBlocks.begin() + blocksPerWindow / 5, sortedBlocks.end());
    // The level that a fifth of the blocks stay at or below. A few loud bursts do not raise it, so
    // it stands for the quiet between them.
    const float floor = sortedBlocks[blocksPerWindow / 5];
    const float loudest = *std::max_element(m_blocksDb.begin(), m_blocksDb.end());
    f[SoundFeatures::Contrast] = clamp((loudest - floor) / 40.0, 0, 1.5);

    // Averages power, not decibels, so a loud block outweighs quiet ones. An empty range counts as
    // silence.
    auto meanDb = [&](int from, int to) { // blocks [from, to), clipped to the window
        from = std::max(from, 0);
        to = std::min(to, blocksPerWindow);
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += std::pow(10.0, m_blocksDb[i] / 10.0);
        return to > from ? toDb(sum / (to - from)) : -120.0f;
    };
    constexpr int lookBack = 8;
    constexpr int leadBack = 24;
    constexpr float leapWithinDb = 20;
    float loudestRise = -1000;
    float sharpest = 0;
    int onsets = 0;
    int lastOnset = -1000;
    int mainOnset = -1;
    float mainPeak = -200;
    // Starts where a full look-back exists, so a sound already running when the window opens is
    // not taken for an onset by itself.
    for (int i = lookBack; i < blocksPerWindow; ++i) {
        const float now = meanDb(i, i + 2);
        if (now < loudest - 30)
            continue;
        const float rise = now - meanDb(i - lookBack, i);
        sharpest = std::max(sharpest, rise);
        // The loudest sound's own rise, against its climb from well before (25 to 75 ms, which a
        // knock's first touch does not reach), counted from no lower than the window's quiet.
        if (now >= loudest - leapWithinDb && rise > loudestRise) {
            loudestRise = rise;
            // Suppose the sound is at -10 dB, the 25 ms before it at -40, the time before that at
            // -60 and the floor at -70: the rise of 30 over a climb of 50 gives 0.6. The divisor
            // is at least 1, so a tiny or negative climb cannot blow up the share. Without enough
            // lead the leap is 0; the window one step earlier has the same sound further in.
            features.leap = i >= leadBack
                ? float(std::clamp(double(rise) / std::max(1.0, double(now - std::max(floor, meanDb(i - leadBack, i - lookBack)))), 0.0, 1.0))
                : 0.0f;
        }
        // An onset rises at least 12 dB, comes within 25 dB of the loudest block and starts at
        // least 20 blocks after the last one, so that one attack is not counted twice.
        if (rise < 12 || now < loudest - 25 || i - lastOnset < 20)
            continue;
        ++onsets;
        lastOnset = i;
        const float burstPeak = *std::max_element(m_blocksDb.begin() + i, m_blocksDb.begin() + std::min(i + 10, blocksPerWindow));
        // The onset with the highest peak in its first 10 blocks becomes the main one; on a tie
        // the earlier stays.
        if (burstPeak > mainPeak) {
            mainPeak = burstPeak;
            mainOnset = i;
        }
    }
    f[SoundFeatures::Onset] = clamp(sharpest / 30.0, 0, 2);
    f[SoundFeatures::Onsets] = clamp(onsets / 4.0, 0, 2);
    // Without an onset there is no burst to time: Burst takes its highest value, as for a sound
    // that goes on, and Decay is left as constructed.
    if (mainOnset < 0) {
        f[SoundFeatures::Burst] = 1;
        return features;
    }
    const int peakAt = int(std::max_element(m_blocksDb.begin() + mainOnset,
                                            m_blocksDb.begin() + std::min(mainOnset + 10, blocksPerWindow))
                           - m_blocksDb.begin());
    int end = peakAt + 1;
    // The burst lasts until the mean of three blocks falls more than 15 dB below its peak;
    // averaging keeps one weak block from ending it early.
    while (end < blocksPerWindow && meanDb(end - 1, end + 2) >= mainPeak - 15)
        ++end;
    f[SoundFeatures::Burst] = clamp(double(end - mainOnset) * blockLength / sampleRate / 0.5, 0, 1);
    constexpr int blocksIn100ms = sampleRate / 10 / blockLength;
    // Leaves room for three whole blocks at the window's end, so the decay of a late burst is
    // measured after less than 100 ms.
    const int later = std::min(peakAt + blocksIn100ms, blocksPerWindow - 2);
    // A peak of -12 dB followed by -42 dB gives 30 / 40 = 0.75.
    f[SoundFeatures::Decay] = clamp((mainPeak - meanDb(later - 1, later + 2)) / 40.0, 0, 1.5);
    return features;
}
