#pragma once

#include "SoundClassifier.h"
#include "YamnetForward.h"

#include <array>
#include <memory>

// The sound classifier on YAMNet, a pretrained network that knows AudioSet's 521 everyday sounds.
// Each verdict scores the tools' labels, each the largest score of its AudioSet classes, over a
// patch of 0.975 s of audio (96 frames of 10 ms); a new patch starts every `hopFrames` frames.
// Audio at other rates is resampled to 16 kHz first.
class YamnetSoundClassifier final : public SoundClassifier
{
public:
    // The labels, in the order of every verdict's scores, and the AudioSet classes each stands for.
    struct Label
    {
        const char *name;
        std::array<const char *, 6> classes; // display names in the class list; the rest empty
    };
    static const std::array<Label, 15> labelTable;

    // The hop where the processor has AVX2 and FMA (a patch takes 4–5 ms there), and where it has
    // not (7–11 ms): a verdict every 0.24 s, or every 0.48 s, keeps listening under 3 % of one
    // core either way.
    static constexpr int fastHopFrames = 24;
    static constexpr int portableHopFrames = 48;

    // Reads yamnet.tflite and yamnet_class_map.csv from `modelFolder`. When they are missing or
    // damaged the classifier is unavailable: unavailableReason() says why, and streams give no
    // verdict. `hopFrames` 0 picks the hop for the kernels.
    explicit YamnetSoundClassifier(const QString &modelFolder, int hopFrames = 0,
                                   YamnetForward::Kernels kernels = YamnetForward::fastest());

    // Where the programs find the model: share/quillo/models beside the program's own folder (the
    // build folder, or the install prefix), else the folder it was built to be installed in.
    static QString installedModelFolder();

    QStringList labels() const override;
    std::unique_ptr<Stream> makeStream(double sampleRate) const override;
    QString unavailableReason() const override { return m_unavailable; }
    double windowSeconds() const override;
    double stepSeconds() const override;

    const std::shared_ptr<const YamnetModel> &model() const { return m_model; }

private:
    std::shared_ptr<const YamnetModel> m_model;
    std::vector<std::vector<int>> m_classes; // of each label, its class indices
    int m_hopFrames;
    YamnetForward::Kernels m_kernels;
    QString m_unavailable;
};
