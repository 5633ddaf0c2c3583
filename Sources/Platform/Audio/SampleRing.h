#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

// Samples handed from one writer thread to one reader thread without a lock and without
// allocating once made: the sound server's thread writes, an analysis thread reads. What does not
// fit is dropped (and counted) rather than waited for, so the writer never stalls.
class SampleRing
{
public:
    // Room for at least `capacity` samples.
    explicit SampleRing(size_t capacity)
    {
        size_t size = 1;
        while (size < capacity + 1)
            size <<= 1;
        m_mask = size - 1;
        m_buffer = std::make_unique<float[]>(size);
    }

    // Writer only. Returns how many samples were taken.
    size_t write(const float *samples, size_t count) noexcept
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        const size_t tail = m_tail.load(std::memory_order_acquire);
        const size_t room = m_mask - ((head - tail) & m_mask);
        const size_t taken = count < room ? count : room;
        for (size_t i = 0; i < taken; ++i)
            m_buffer[(head + i) & m_mask] = samples[i];
        m_head.store(head + taken, std::memory_order_release);
        if (taken < count)
            m_dropped.fetch_add(count - taken, std::memory_order_relaxed);
        return taken;
    }

    // Reader only. Returns how many samples were copied into `out`.
    size_t read(float *out, size_t most) noexcept
    {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        const size_t head = m_head.load(std::memory_order_acquire);
        const size_t available = head - tail;
        const size_t taken = most < available ? most : available;
        for (size_t i = 0; i < taken; ++i)
            out[i] = m_buffer[(tail + i) & m_mask];
        m_tail.store(tail + taken, std::memory_order_release);
        return taken;
    }

    // Samples the writer could not place because the reader fell behind.
    size_t dropped() const noexcept { return m_dropped.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<float[]> m_buffer;
    size_t m_mask = 0;
    std::atomic<size_t> m_head{0}; // next slot the writer fills
    std::atomic<size_t> m_tail{0}; // next slot the reader takes
    std::atomic<size_t> m_dropped{0};
};
