#pragma once

#include "SoundClassifier.h"
#include "SoundFeatures.h"

#include <array>
#include <cstddef>

// Our own classifier: measures each window (SoundFeatures) and gives every label the logistic of
// a weighted sum of the measures. Audio at other rates is resampled to 16 kHz first.
class FeatureSoundClassifier final : public SoundClassifier
{
public:
    // The labels, in the order of every verdict's scores.
    static constexpr std::array<const char *, 12> labelNames{
        "speech", "music", "cough", "sneeze", "dog_bark", "dog", "baby_crying", "door_bell", "knock", "typing",
        "clapping", "finger_snapping"};

    double windowSeconds() const override { return 0.5; }
    double stepSeconds() const override { return 0.125; }
    QStringList labels() const override;
    std::unique_ptr<Stream> makeStream(double sampleRate) const override;

    static constexpr size_t clappingLabel = 10;
    static constexpr size_t snappingLabel = 11;
    // How the clapping and finger snapping labels follow SoundFeatures::leap: claps and snaps leap
    // 0.9 and more of their climb in one step, knocks that touch first 0.5 to 0.7. At leapShare or
    // more the labels keep their score, at steppedShare or less they lose it, in between part of it.
    static constexpr double leapShare = 0.85;
    static constexpr double steppedShare = 0.72;
    // And SoundFeatures::low: claps and snaps hold under 0.1 of their loudest moment's power
    // below 250 Hz, a knock on a heavy door 0.8 and more. At brightShare or less the labels keep
    // their score, at dullShare or more they lose it.
    static constexpr double brightShare = 0.4;
    static constexpr double dullShare = 0.6;

    // The confidences of the labels for one measured window, in labelNames order.
    static std::array<double, labelNames.size()> score(const SoundFeatures &features);
};
