#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The YAMNet sound-event network read from its TensorFlow Lite file: the convolution layers from
// the log-mel patch to the 1,024 values of the embedding, then the one dense layer that scores
// AudioSet's classes. Weights stored as 8-bit integers are turned into floats once, here.
//
// The file's own front end (framing, window, DFT and mel matrices) is not run: LogMelSpectrogram
// computes the same patch from the waveform, in float, by FFT.
class YamnetModel
{
public:
    static constexpr int sampleRate = 16000;
    static constexpr int patchFrames = 96;  // 10 ms frames in one patch
    static constexpr int melBands = 64;
    static constexpr int patchSamples = 15600; // the samples one patch hears: 95 hops and one 400-sample frame

    enum class Activation { None, Relu, Relu6 };

    // One convolution over an NHWC feature map of one image.
    struct Layer
    {
        enum class Kind { Convolution, Depthwise };
        Kind kind = Kind::Convolution;
        int inHeight = 0, inWidth = 0, inChannels = 0;
        int outHeight = 0, outWidth = 0, outChannels = 0;
        int kernelHeight = 1, kernelWidth = 1;
        int strideY = 1, strideX = 1;
        int padTop = 0, padLeft = 0; // zeros before the first row and column
        Activation activation = Activation::None;
        // Convolution: [out][ky][kx][in]; depthwise: [ky][kx][channel].
        std::vector<float> weights;
        std::vector<float> bias; // one a channel of the output
    };

    // Reads and checks `modelPath` and the class names of `classMapPath` (a CSV of index, AudioSet
    // id and display name). Gives nothing and sets `error` when either is missing, damaged or not
    // the network this code runs.
    static std::shared_ptr<const YamnetModel> load(const QString &modelPath, const QString &classMapPath, QString *error);
    // The same for a model file already in memory.
    static std::shared_ptr<const YamnetModel> fromBytes(const QByteArray &model, const QByteArray &classMap, QString *error);

    const std::vector<Layer> &layers() const { return m_layers; }
    int embeddingSize() const { return m_embeddingSize; }
    int classCount() const { return int(m_classNames.size()); }
    // The dense layer: [class][embedding], and one bias a class.
    const std::vector<float> &classWeights() const { return m_classWeights; }
    const std::vector<float> &classBias() const { return m_classBias; }
    // AudioSet's display names, in the order of the scores.
    const QStringList &classNames() const { return m_classNames; }
    // The index of a display name, or -1.
    int classIndex(const QString &displayName) const { return int(m_classNames.indexOf(displayName)); }
    // Floats of scratch the largest feature map needs.
    size_t largestMap() const { return m_largestMap; }

private:
    std::vector<Layer> m_layers;
    int m_embeddingSize = 0;
    std::vector<float> m_classWeights;
    std::vector<float> m_classBias;
    QStringList m_classNames;
    size_t m_largestMap = 0;
};
