/*
 * Picks a kernel build once, at construction, and sizes the scratch from the model's layers, so
 * run() only hands over pointers. Each run() overwrites that scratch, so calls on one instance
 * must not overlap.
 */
#include "YamnetForward.h"

YamnetForward::Kernels YamnetForward::fastest()
{
    return available(Kernels::Avx2) ? Kernels::Avx2 : Kernels::Portable;
}

bool YamnetForward::available(Kernels kernels)
{
    if (kernels == Kernels::Portable)
        return true;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// An unsupported request falls back to the portable set. m_kernels must be initialised before
// m_run, which is chosen from it.
YamnetForward::YamnetForward(std::shared_ptr<const YamnetModel> model, Kernels kernels)
    : m_model(std::move(model))
    , m_kernels(available(kernels) ? kernels : Kernels::Portable)
    , m_run(m_kernels == Kernels::Avx2 ? &YamnetKernelsAvx2::run : &YamnetKernelsPortable::run)
    , m_mapA(m_model->largestMap())
    , m_mapB(m_model->largestMap())
    , m_embedding(size_t(m_model->embeddingSize()))
{
    size_t columns = 0;
    // Room for one kernel-sized piece of input per output cell: 48 x 32 cells, a 3 x 3 kernel and
    // 1 channel take 13824 floats.
    for (const YamnetModel::Layer &l : m_model->layers())
        if (l.kind == YamnetModel::Layer::Kind::Convolution)
            columns = std::max(columns, size_t(l.outHeight) * size_t(l.outWidth) * size_t(l.kernelHeight)
                                            * size_t(l.kernelWidth) * size_t(l.inChannels));
    m_columns.resize(columns);
}

void YamnetForward::run(const float *patch, float *scores, float *embedding)
{
    m_run(*m_model, patch, Scratch{m_mapA.data(), m_mapB.data(), m_columns.data(), m_embedding.data()}, scores);
    if (embedding)
        std::copy(m_embedding.begin(), m_embedding.end(), embedding);
}
