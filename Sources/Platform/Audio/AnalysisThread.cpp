#include "AnalysisThread.h"

#include "SampleRing.h"

#include <atomic>
#include <thread>
#include <vector>

struct AnalysisThread::Shared
{
    Shared(size_t capacity, Work work) : ring(capacity), work(std::move(work)) {}

    SampleRing ring;
    Work work;
    // Bumped by every push and by the stop request; int-sized, so waiting and waking are plain
    // futex calls with no lock behind them.
    std::atomic<unsigned> posted{0};
    std::atomic<bool> stopping{false};
};

namespace {
constexpr size_t piece = 4096;
}

AnalysisThread::AnalysisThread(size_t capacity, Work work)
    : m_shared(std::make_shared<Shared>(capacity, std::move(work)))
{
    std::thread([shared = m_shared] {
        std::vector<float> samples(piece);
        for (;;) {
            const unsigned seen = shared->posted.load(std::memory_order_acquire);
            while (size_t count = shared->ring.read(samples.data(), samples.size())) {
                if (shared->stopping.load(std::memory_order_acquire))
                    break;
                shared->work(samples.data(), count);
            }
            if (shared->stopping.load(std::memory_order_acquire))
                break;
            shared->posted.wait(seen, std::memory_order_acquire);
        }
        // The work may hold objects of the GUI thread's world: drop it here, then the state.
        shared->work = nullptr;
    }).detach();
}

AnalysisThread::~AnalysisThread()
{
    m_shared->stopping.store(true, std::memory_order_release);
    m_shared->posted.fetch_add(1, std::memory_order_acq_rel);
    m_shared->posted.notify_one();
}

void AnalysisThread::push(std::span<const float> samples) noexcept
{
    m_shared->ring.write(samples.data(), samples.size());
    m_shared->posted.fetch_add(1, std::memory_order_acq_rel);
    m_shared->posted.notify_one();
}

size_t AnalysisThread::dropped() const noexcept
{
    return m_shared->ring.dropped();
}
