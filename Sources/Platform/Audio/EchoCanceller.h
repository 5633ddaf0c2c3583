#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>
#include <span>

// Takes what the computer plays out of what the microphone hears. The played sound reaches the
// microphone late (the output's buffer, the way through the air) and changed (the loudspeaker, the
// room): the canceller finds how late by matching how the loudness of the two sounds moves over
// time, then learns the way from the output to the microphone as a filter over the played sound
// and subtracts what the filter makes of it. A sound of the room (a clap, a voice) is not in the
// played sound and stays; while one is heard, the filter does not learn from it. Two filters
// share the work so that one that learnt from such a sound all the same never cancels: one learns,
// the other cancels and takes the learnt weights only once they have left less of the echo.
//
// Samples are paired by count from where startPlayed() placed them: the played sound's echo may come
// up to `longestDelay` after that place, never before it; played samples that have not come yet
// count as silence (nothing is taken out for them), and played samples running more than
// `longestDelay` ahead of the microphone are dropped oldest first (what follows moves up into
// their place, so that the newest played sample is `longestDelay` ahead: the delay found changes
// with it).
//
// Played sound given before any startPlayed() (or after reset()) is placed as if startPlayed(0)
// had come just before it.
//
// No latency is added: the echo for a block of `blockFrames` microphone samples is made from the
// played sound alone when the block begins, so each microphone sample is returned at once with it
// taken out; the filter learns when the block is whole. Played sound that comes while its block is
// under way is taken in for the rest of that block. Pieces of any sizes give the same samples
// whenever the played sound a block needs has come by the time the block begins (it always has
// once the delay found is three blocks or more and the played sound keeps up with the microphone).
//
// One rate, mono, used by one thread at a time; nothing allocates once made.
class EchoCanceller
{
public:
    // The filter's step: 8 ms at 16 kHz.
    static constexpr int blockFrames = 128;
    // The stretch of the way it learns, from two blocks before the delay found: 128 ms at
    // 16 kHz, a room's strongest reflections.
    static constexpr int filterBlocks = 16;
    // Seconds by which the played sound may lead the microphone: an output's buffer and the air.
    static constexpr double longestDelay = 1.0;

    explicit EchoCanceller(double sampleRate);
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller &) = delete;
    EchoCanceller &operator=(const EchoCanceller &) = delete;

    // The first played sample given next is placed `leadSeconds` (0 to `longestDelay`) before the
    // next microphone sample cancel() gets: where its echo can come first; the delay search looks
    // from there up to `longestDelay` later. Forgets what was played before and what was learnt of
    // the way.
    void startPlayed(double leadSeconds);
    // What the output played next, in order, in pieces of any size.
    void addPlayed(std::span<const float> played);
    // The microphone's next samples, in pieces of any size: in place, with the echo of what was
    // played taken out. Before any played sound is given, or while the delay is not yet found, the
    // samples stay as they are.
    void cancel(std::span<float> microphone);
    // The same, with what was taken out of each sample (the echo as the filter makes it; 0 while
    // nothing is) written to `echo`, which is as long as `microphone`.
    void cancel(std::span<float> microphone, std::span<float> echo);
    // Starts afresh: nothing played, nothing learnt, no delay found.
    void reset();

    // How many of the microphone's next samples have the played sound their echo comes from all
    // there, so that cancel() takes the whole echo out of them: every one until the delay is
    // found. The played sound is recorded in pieces of its own that may come after the
    // microphone's, so a caller that can wait holds the microphone's samples back until then.
    qint64 cancellable() const;

    // How far the played sound leads the microphone, as found; nothing until found.
    std::optional<double> delaySeconds() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
