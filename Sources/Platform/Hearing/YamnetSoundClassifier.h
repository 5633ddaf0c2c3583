#pragma once

#include "SoundClassifier.h"
#include "YamnetForward.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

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
    static const std::array<Label, 16> labelTable;

    // The hop where the processor has AVX2 and FMA (a patch takes 4–5 ms there), and where it has
    // not (7–11 ms): a verdict every 0.24 s, or every 0.48 s, keeps listening under 3 % of one
    // core either way.
    static constexpr int fastHopFrames = 24;
    static constexpr int portableHopFrames = 48;

    // Gives the network, or nothing with `error` set. Runs on whichever thread loads.
    using Loader = std::function<std::shared_ptr<const YamnetModel>(QString *error)>;
    // Reads yamnet.tflite and yamnet_class_map.csv from `folder`.
    static Loader fromFolder(const QString &folder);

    enum class Loading {
        Now,         // the constructor returns with the network loaded (or unavailable)
        InBackground // a worker thread loads it; until then the classifier is not ready
    };

    // Reads the model from `modelFolder` before returning. When the files are missing or damaged
    // the classifier is unavailable: unavailableReason() says why, and streams give no verdict.
    // `hopFrames` 0 picks the hop for the kernels.
    explicit YamnetSoundClassifier(const QString &modelFolder, int hopFrames = 0,
                                   YamnetForward::Kernels kernels = YamnetForward::fastest());
    // Loads through `loader`, at once or on a worker thread. A stream made before the network is in
    // hears nothing until it is, then classifies as any other, its times still counted from its
    // first sample.
    YamnetSoundClassifier(Loader loader, Loading loading, int hopFrames = 0,
                          YamnetForward::Kernels kernels = YamnetForward::fastest());
    // Waits for a worker still loading: only when the classifier goes within its first moments.
    ~YamnetSoundClassifier() override;

    // Where the programs find the model: share/quillo/models beside the program's own folder (the
    // build folder, or the install prefix), else the folder it was built to be installed in.
    static QString installedModelFolder();

    QStringList labels() const override;
    std::unique_ptr<Stream> makeStream(double sampleRate) const override;
    QString unavailableReason() const override;
    bool isReady() const override;
    double windowSeconds() const override;
    double stepSeconds() const override;

    // The network once loaded; nothing before, or when it could not be.
    std::shared_ptr<const YamnetModel> model() const;

    // What loading gave: the network and the class indices of each label, or why there is none.
    struct Loaded
    {
        std::shared_ptr<const YamnetModel> model;
        std::vector<std::vector<int>> classes; // of each label, its class indices
        QString unavailable;
    };
    // Shared with a loading worker and with the streams made before it finished; empty until then.
    struct Shared
    {
        std::atomic<std::shared_ptr<const Loaded>> loaded;
    };

private:
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    int m_hopFrames;
    YamnetForward::Kernels m_kernels;
    std::thread m_loading;
};
