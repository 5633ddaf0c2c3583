#pragma once

#include <functional>
#include <memory>
#include <span>

// A thread of its own that analyses captured sound: the capture's receiver pushes samples from
// the sound server's thread (no lock, no allocation), and the thread hands them, in order, to the
// work function. Destroying it asks the thread to finish after the work in hand and never waits
// for it, so the GUI thread can drop it at any time; the work function is released by the thread.
class AnalysisThread
{
public:
    // Runs on the analysis thread with the next samples, in pieces of at most 4096.
    using Work = std::function<void(const float *samples, size_t count)>;

    // `capacity`: samples that may wait before the newest are dropped.
    AnalysisThread(size_t capacity, Work work);
    ~AnalysisThread();
    AnalysisThread(const AnalysisThread &) = delete;
    AnalysisThread &operator=(const AnalysisThread &) = delete;

    // From the one writer thread.
    void push(std::span<const float> samples) noexcept;
    // Samples dropped because the analysis fell behind.
    size_t dropped() const noexcept;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
