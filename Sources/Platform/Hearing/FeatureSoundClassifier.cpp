#include "FeatureSoundClassifier.h"

#include "Resampler.h"
#include "SoundClassifierWeights.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr int rate = SoundFeatureExtractor::sampleRate;
constexpr int step = SoundFeatureExtractor::stepLength;

class FeatureStream final : public SoundClassifier::Stream
{
public:
    explicit FeatureStream(double sampleRate)
    {
        if (std::abs(sampleRate - rate) > 1e-6)
            m_resampler.emplace(sampleRate, rate);
        m_pcm.reserve(SoundFeatureExtractor::windowLength + 4096);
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
            m_verdict.end = m_verdict.start + double(SoundFeatureExtractor::windowLength) / rate;
            ++m_windows;
            m_pcm.erase(m_pcm.begin(), m_pcm.begin() + step);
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
    return std::make_unique<FeatureStream>(sampleRate > 0 ? sampleRate : rate);
}

std::array<double, FeatureSoundClassifier::labelNames.size()> FeatureSoundClassifier::score(const SoundFeatures &features)
{
    static_assert(std::size(SoundClassifierWeights::table) == labelNames.size());
    static_assert(std::string_view(labelNames[clappingLabel]) == "clapping"
                  && std::string_view(labelNames[snappingLabel]) == "finger_snapping");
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
    // A clap or a snap leaps from the quiet before it to nearly its full loudness in one step; a
    // knuckle's knock touches first and climbs over a dozen milliseconds, so its sharpest step is
    // only about half its height. Neither label is given to a sound that rose in stages.
    const double leap = std::clamp((double(features.leap) - steppedShare) / (leapShare - steppedShare), 0.0, 1.0);
    // Nor to a dull thud, whose loudest moment lies mostly below 250 Hz.
    const double bright = std::clamp((dullShare - double(features.low)) / (dullShare - brightShare), 0.0, 1.0);
    for (const size_t label : {clappingLabel, snappingLabel})
        confidences[label] *= leap * bright;
    return confidences;
}
