#include "AnalysisThread.h"
#include "SampleRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

TEST(SampleRingTest, KeepsOrderAcrossTheWrapAndDropsWhatDoesNotFit)
{
    SampleRing ring(5); // rounded up to 8 slots, 7 usable
    std::vector<float> in(7);
    std::iota(in.begin(), in.end(), 0.0f);
    std::vector<float> out(8);

    EXPECT_EQ(ring.write(in.data(), 5), 5u);
    EXPECT_EQ(ring.read(out.data(), 3), 3u);
    EXPECT_EQ(out[2], 2.0f);
    // Two left; five more fill it, the last of seven is dropped.
    EXPECT_EQ(ring.write(in.data(), 6), 5u);
    EXPECT_EQ(ring.dropped(), 1u);
    ASSERT_EQ(ring.read(out.data(), out.size()), 7u);
    EXPECT_EQ(out, (std::vector<float>{3, 4, 0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(ring.read(out.data(), out.size()), 0u);
}

TEST(AnalysisThreadTest, HandsEverySampleOverInOrderAndOutlivesItsOwner)
{
    std::mutex lock;
    std::vector<float> seen;
    std::atomic<bool> released{false};
    // Set when the thread lets the work function (and so this token) go.
    auto flag = std::shared_ptr<void>(nullptr, [&released](void *) { released = true; });
    {
        AnalysisThread thread(1 << 16, [&, flag](const float *samples, size_t count) {
            const std::lock_guard guard(lock);
            seen.insert(seen.end(), samples, samples + count);
        });
        flag.reset();
        std::vector<float> piece(1000);
        for (int i = 0; i < 10; ++i) {
            std::iota(piece.begin(), piece.end(), float(i * 1000));
            thread.push(piece);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            {
                const std::lock_guard guard(lock);
                if (seen.size() >= 10000 || std::chrono::steady_clock::now() > deadline)
                    break;
            }
            std::this_thread::yield();
        }
        EXPECT_EQ(thread.dropped(), 0u);
    }
    {
        const std::lock_guard guard(lock);
        ASSERT_EQ(seen.size(), 10000u);
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], float(i)) << i;
    }
    // Dropping the owner never waits; the thread lets the work go once it ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!released && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(released);
}

} // namespace
