/*
 * Adds samples into a ring of three blocks, where m_delivered counts the frames handed on and a
 * lane's `written` how far it has mixed, both from the same zero. add() moves one lane forward and
 * calls deliverBlock() when the slowest lane has passed a block or the ring is full; the block is
 * zeroed after its delivery, so that the next round sums into silence.
 */
#include "PlaybackMix.h"

#include <algorithm>
#include <limits>

PlaybackMix::PlaybackMix(int channels, int blockFrames, Deliver deliver)
    : m_channels(size_t(std::max(channels, 1))), m_block(size_t(std::max(blockFrames, 1))), m_ringFrames(3 * m_block),
      m_deliver(std::move(deliver)), m_ring(m_ringFrames * m_channels, 0.0f)
{
}

quint64 PlaybackMix::join()
{
    Lane lane{m_nextStream++, m_delivered};
    for (const Lane &other : m_lanes)
        lane.written = std::max(lane.written, other.written);
    m_lanes.push_back(lane);
    return lane.stream;
}

void PlaybackMix::leave(quint64 stream)
{
    std::erase_if(m_lanes, [&](const Lane &lane) { return lane.stream == stream; });
}

void PlaybackMix::add(quint64 stream, std::span<const float> interleaved)
{
    const auto lane = std::ranges::find(m_lanes, stream, &Lane::stream);
    if (lane == m_lanes.end())
        return;
    const size_t frames = interleaved.size() / m_channels;
    size_t done = 0;
    while (done < frames) {
        // A lane left behind skips to m_delivered: its samples land in the oldest block still
        // open.
        lane->written = std::max(lane->written, m_delivered);
        const size_t ahead = size_t(lane->written - m_delivered);
        if (ahead >= m_ringFrames) {
            deliverBlock(); // the others lag a whole ring behind
            continue;
        }
        // A run up to the ring's end, or to where the ring is full.
        const size_t at = size_t(lane->written % m_ringFrames);
        const size_t run = std::min({frames - done, m_ringFrames - ahead, m_ringFrames - at});
        float *into = m_ring.data() + at * m_channels;
        const float *from = interleaved.data() + done * m_channels;
        for (size_t i = 0; i < run * m_channels; ++i)
            into[i] += from[i];
        lane->written += run;
        done += run;
    }
    for (;;) {
        // The calling lane is in the list, so the maximum does not stand. With blocks of 256
        // frames and lanes at 600 and 300, one block goes out and 44 frames of the slower lane
        // remain.
        quint64 slowest = std::numeric_limits<quint64>::max();
        for (const Lane &other : m_lanes)
            slowest = std::min(slowest, std::max(other.written, m_delivered));
        if (slowest - m_delivered < m_block)
            break;
        deliverBlock();
    }
}

void PlaybackMix::deliverBlock()
{
    // Blocks start at multiples of a block, and the ring holds whole blocks.
    float *start = m_ring.data() + (m_delivered % m_ringFrames) * m_channels;
    if (m_deliver)
        m_deliver(std::span<const float>(start, m_block * m_channels));
    std::fill(start, start + m_block * m_channels, 0.0f);
    m_delivered += m_block;
}
