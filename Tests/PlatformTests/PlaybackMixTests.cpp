/*
 * Checks how a mixer adds several streams of stereo floats and hands the sum on in blocks of fixed
 * size. A stream joins, adds samples in pieces of any length under the number it was given, and
 * may leave. A block goes out once the streams taking part have passed it, or once too much sound
 * is waiting for a silent one.
 */
#include "PlaybackMix.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// A mix of blocks of four stereo frames, keeping what it hands on.
struct Mixed
{
    std::vector<float> out;
    int deliveries = 0;
    // The callback holds this object's address, so a copied or moved Mixed would still deliver
    // into the old one.
    PlaybackMix mix{2, 4, [this](std::span<const float> block) {
                        EXPECT_EQ(block.size(), 8u);
                        out.insert(out.end(), block.begin(), block.end());
                        ++deliveries;
                    }};
};

// Consecutive numbers make a lost, repeated or swapped sample visible in a comparison.
std::vector<float> ramp(size_t frames, float from)
{
    std::vector<float> samples(frames * 2);
    std::iota(samples.begin(), samples.end(), from);
    return samples;
}

TEST(PlaybackMix, OneStreamComesOutAsItWentInInWholeBlocks)
{
    Mixed mixed;
    const quint64 only = mixed.mix.join();
    // 11 frames are 22 samples, cut at 6. Two blocks of 8 samples go out and the last 3 frames
    // stay behind, short of a block.
    const std::vector<float> sound = ramp(11, 1);
    mixed.mix.add(only, std::span(sound).first(6));
    mixed.mix.add(only, std::span(sound).subspan(6));
    EXPECT_EQ(mixed.deliveries, 2);
    EXPECT_EQ(mixed.out, std::vector<float>(sound.begin(), sound.begin() + 16));
}

TEST(PlaybackMix, StreamsAddUpFrameByFrameWhateverTheirPieces)
{
    Mixed mixed;
    const quint64 voice = mixed.mix.join();
    const quint64 chime = mixed.mix.join();
    const std::vector<float> a = ramp(8, 1);
    const std::vector<float> b = ramp(8, 100);
    mixed.mix.add(voice, std::span(a).first(10));
    EXPECT_EQ(mixed.deliveries, 0); // the chime has not passed the first block yet
    mixed.mix.add(chime, std::span(b).first(4));
    mixed.mix.add(chime, std::span(b).subspan(4));
    mixed.mix.add(voice, std::span(a).subspan(10));
    std::vector<float> sum(16);
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = a[i] + b[i];
    EXPECT_EQ(mixed.out, sum);
}

TEST(PlaybackMix, AQuietStreamHoldsTheOthersBackAtMostARingAndNothingIsLost)
{
    Mixed mixed;
    const quint64 voice = mixed.mix.join();
    const quint64 paused = mixed.mix.join();
    const std::vector<float> sound = ramp(20, 1);
    mixed.mix.add(voice, sound);
    EXPECT_EQ(mixed.deliveries, 2); // 20 frames in, at most 12 held
    mixed.mix.leave(paused);
    mixed.mix.add(voice, {});
    EXPECT_EQ(mixed.out, sound);

    // A stream joining now starts level with the newest sound, not at the last block handed on.
    mixed.mix.add(voice, ramp(2, 0));
    const quint64 late = mixed.mix.join();
    // Four frames of 10 against the voice's 2 + 2: the late stream lands on the second pair, so 4
    // to 7 become 14 to 17.
    mixed.mix.add(late, std::vector<float>(8, 10.0f));
    mixed.mix.add(voice, ramp(2, 4));
    EXPECT_EQ(std::vector<float>(mixed.out.begin() + 40, mixed.out.end()),
              (std::vector<float>{0, 1, 2, 3, 14, 15, 16, 17}));
}

}
