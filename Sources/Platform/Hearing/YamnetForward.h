#pragma once

#include "YamnetModel.h"

#include <memory>
#include <vector>

// Runs the YAMNet network over log-mel patches on the calling thread. One instance holds the
// scratch of one stream; the model is shared. The convolutions and the dense layer are Eigen
// products, compiled twice: for any x86-64 processor, and with AVX2 and FMA for those that have them.
class YamnetForward
{
public:
    enum class Kernels { Portable, Avx2 };

    // AVX2 with FMA where this processor has both, else the portable kernels.
    static Kernels fastest();
    static bool available(Kernels kernels);

    explicit YamnetForward(std::shared_ptr<const YamnetModel> model, Kernels kernels = fastest());

    // Scores one patch, [patchFrames][melBands] log-mel values, into classCount() values from 0
    // to 1. `embedding`, when given, receives the embeddingSize() values the scores are made from.
    void run(const float *patch, float *scores, float *embedding = nullptr);

    const YamnetModel &model() const { return *m_model; }
    Kernels kernels() const { return m_kernels; }

    // The kernels themselves, one set a build of the kernel file. Scratch as sized here.
    struct Scratch
    {
        float *mapA;
        float *mapB;
        float *columns;
        float *embedding;
    };
    using Run = void (*)(const YamnetModel &, const float *patch, const Scratch &, float *scores);

private:
    std::shared_ptr<const YamnetModel> m_model;
    Kernels m_kernels;
    Run m_run;
    std::vector<float> m_mapA, m_mapB, m_columns, m_embedding;
};

namespace YamnetKernelsPortable {
void run(const YamnetModel &model, const float *patch, const YamnetForward::Scratch &scratch, float *scores);
}
namespace YamnetKernelsAvx2 {
void run(const YamnetModel &model, const float *patch, const YamnetForward::Scratch &scratch, float *scores);
}
