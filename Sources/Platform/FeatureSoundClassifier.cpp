/*
 * Turns streamed audio into timed confidences, one for each label. A chunk is brought to 16 kHz
 * where needed and joined to a buffer; whenever a full window is there, its features are measured
 * and scored, the verdict goes to the callback, and the buffer moves on by one step. One call may
 * therefore give no verdict or several, whatever the chunk size. A stream carries its filter
 * state, buffer and window count from call to call, so it serves one recording, fed in order.
 */
#include "FeatureSoundClassifier.h"

#include "SoundClassifierWeights.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr int rate = SoundFeatureExtractor::sampleRate;
constexpr int step = SoundFeatureExtractor::stepLength;

// Brings audio to 16 kHz as it streams in: a windowed-sinc low pass at the input rate (only when
// the rate goes down, against aliasing), evaluated only where output samples fall, and a linear
// step between the two filtered input samples around each output sample.
class Resampler
{
public:
    // At 48 kHz the stride is 3, which gives m_half 24, 49 taps and a cutoff of 0.15 of the input
    // rate: 7.2 kHz, just under the 8 kHz that 16 kHz audio can hold. With a stride of 1 or less
    // there are no taps and filtered() hands back the sample itself.
    explicit Resampler(double inputRate) : m_stride(inputRate / rate)
    {
        if (m_stride > 1.0) {
            m_half = int(std::ceil(8 * m_stride));
            const double cutoff = 0.45 / m_stride; // of the input rate
            for (int k = -m_half; k <= m_half; ++k) {
                const double x = 2 * cutoff * k;
                const double sinc = k == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                // Dividing by m_half + 1 keeps the window above zero at the outermost taps.
                const double hann = 0.5 + 0.5 * std::cos(std::numbers::pi * k / (m_half + 1));
                m_taps.push_back(float(2 * cutoff * sinc * hann));
            }
        }
        m_input.assign(m_half, 0.0f); // silence before the stream began
        m_first = -m_half;
    }

    // Appends the 16 kHz samples that `samples` completes to `output`.
    void run(const float *samples, qsizetype count, std::vector<float> &output)
    {
        m_input.insert(m_input.end(), samples, samples + count);
        const qint64 available = m_first + qint64(m_input.size()); // input index one past the last
        for (;;) {
            const qint64 i = qint64(std::floor(m_position));
            // Samples i and i + 1 both need m_half inputs after them. At 48 kHz the first output
            // waits for 26 inputs; what cannot be finished now is left for the next call.
            if (i + 1 + m_half >= available)
                break;
            const float fraction = float(m_position - double(i));
            const float a = filtered(i);
            const float b = fraction > 0 ? filtered(i + 1) : a;
            output.push_back(a + (b - a) * fraction);
            ++m_produced;
            // Multiplied out afresh each time, since adding up the stride would pile up rounding
            // errors over a long stream.
            m_position = double(m_produced) * m_stride;
        }
        // The next output still reads m_half samples before its position. Older ones go, so the
        // buffer does not grow with the stream.
        const qint64 keepFrom = qint64(std::floor(m_position)) - m_half;
        if (keepFrom > m_first) {
            m_input.erase(m_input.begin(), m_input.begin() + (keepFrom - m_first));
            m_first = keepFrom;
        }
    }

private:
    float filtered(qint64 index) const
    {
        const float *x = m_input.data() + (index - m_first);
        if (m_taps.empty())
            return *x;
        float sum = 0;
        for (int k = -m_half; k <= m_half; ++k)
            sum += m_taps[k + m_half] * x[k];
        return sum;
    }

    double m_stride;
    int m_half = 0;
    std::vector<float> m_taps;
    std::vector<float> m_input;
    qint64 m_first = 0; // input index of m_input[0]
    double m_position = 0;
    qint64 m_produced = 0;
};

class FeatureStream final : public SoundClassifier::Stream
{
public:
    explicit FeatureStream(double sampleRate)
    {
        if (std::abs(sampleRate - rate) > 1e-6)
            m_resampler.emplace(sampleRate);
        m_pcm.reserve(SoundFeatureExtractor::windowLength + 4096);
        // The scores are laid out once, in label order; analyze() then fills in confidences by
        // index.
        for (const char *label : FeatureSoundClassifier::labelNames)
            m_verdict.scores.push_back({QString::fromLatin1(label), 0.0});
    }

    void analyze(const float *samples, qsizetype count, const std::function<void(const SoundVerdict &)> &verdict) override
    {
        if (m_resampler) {
            m_resampler->run(samples, count, m_pcm);
        } else {
            m_pcm.insert(m_pcm.end(), samples, samples + count);
        }
        while (m_pcm.size() >= size_t(SoundFeatureExtractor::windowLength)) {
            const SoundFeatures features = m_extractor.measureNext(m_pcm.data());
            const auto confidences = FeatureSoundClassifier::score(features);
            for (size_t i = 0; i < confidences.size(); ++i)
                m_verdict.scores[i].confidence = confidences[i];
            m_verdict.start = double(m_windows) * step / rate;
            m_verdict.end = m_verdict.start + SoundClassifier::windowSeconds;
            ++m_windows;
            // Only one step is dropped, so the rest of this window is still there for the next
            // one.
            m_pcm.erase(m_pcm.begin(), m_pcm.begin() + step);
            // The same verdict object is filled again for the next window, so a callback that
            // keeps it must copy it.
            if (verdict)
                verdict(m_verdict);
        }
    }

private:
    std::optional<Resampler> m_resampler;
    SoundFeatureExtractor m_extractor;
    std::vector<float> m_pcm; // 16 kHz samples from the start of the next window on
    qint64 m_windows = 0;
    SoundVerdict m_verdict;
};

}

QStringList FeatureSoundClassifier::labels() const
{
    QStringList names;
    for (const char *label : labelNames)
        names.append(QString::fromLatin1(label));
    return names;
}

std::unique_ptr<SoundClassifier::Stream> FeatureSoundClassifier::makeStream(double sampleRate) const
{
    // A rate of zero must not reach the resampler: with a stride of 0 its position would never
    // advance and run() would not end.
    return std::make_unique<FeatureStream>(sampleRate > 0 ? sampleRate : rate);
}

// One logistic score per label, scaled by loudness. The labels are scored independently, so the
// results need not add up to 1. A peak 3 dB above quietDb gives an audible of 0.5; with z at 0 the
// confidence is then 0.25.
std::array<double, FeatureSoundClassifier::labelNames.size()> FeatureSoundClassifier::score(const SoundFeatures &features)
{
    // Rows and labels are matched by position alone. This catches a differing count, not a
    // differing order.
    static_assert(std::size(SoundClassifierWeights::table) == labelNames.size());
    std::array<double, labelNames.size()> confidences{};
    // Below the quietest sound worth naming every label fades to 0, whatever its shape.
    const double audible = std::clamp((features.peakDb - SoundClassifierWeights::quietDb) / 6.0, 0.0, 1.0);
    if (audible <= 0)
        return confidences;
    for (size_t label = 0; label < labelNames.size(); ++label) {
        const SoundClassifierWeights::Row &row = SoundClassifierWeights::table[label];
        double z = row.bias;
        for (int i = 0; i < SoundFeatures::Count; ++i)
            z += row.weights[i] * features[i];
        confidences[label] = audible / (1.0 + std::exp(-z));
    }
    return confidences;
}
