#pragma once

#include <QtGlobal>

#include <functional>
#include <span>
#include <vector>

// Sums several streams of interleaved frames that play at the same time into one, handed on a
// block at a time. The streams arrive one after another, each in pieces of its own size, so a
// block is handed on once every stream has passed it; a stream that stops sending (paused, or
// gone quiet) holds the others back at most a ring of three blocks, and its part of what is handed
// on meanwhile is silence. Runs on one thread; nothing allocates while samples are added.
class PlaybackMix
{
public:
    using Deliver = std::function<void(std::span<const float> interleaved)>;

    PlaybackMix(int channels, int blockFrames, Deliver deliver);

    // A new stream, starting level with the newest sound mixed. Its number for add() and leave().
    quint64 join();
    // A stream that ended: it holds nothing back any more.
    void leave(quint64 stream);
    void add(quint64 stream, std::span<const float> interleaved);

private:
    struct Lane
    {
        quint64 stream = 0;
        quint64 written = 0; // frames mixed in, counted as m_delivered counts
    };
    void deliverBlock();

    const size_t m_channels;
    const size_t m_block;
    const size_t m_ringFrames;
    Deliver m_deliver;
    std::vector<float> m_ring;
    std::vector<Lane> m_lanes;
    quint64 m_delivered = 0;
    quint64 m_nextStream = 1;
};
