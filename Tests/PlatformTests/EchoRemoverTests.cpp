#include "EchoRemover.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int rate = 16000;

// Noise the computer plays, heard 50 ms later at half its level.
struct Playing
{
    std::vector<float> played, heard;
    explicit Playing(double seconds)
    {
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0.0f, 0.1f);
        played.resize(size_t(seconds * rate));
        heard.assign(played.size(), 0.0f);
        for (float &sample : played)
            sample = noise(random);
        for (size_t i = 800; i < heard.size(); ++i)
            heard[i] = 0.5f * played[i - 800];
    }
    std::span<const float> playedAt(double from, double seconds) const
    {
        return std::span<const float>(played).subspan(size_t(from * rate), size_t(seconds * rate));
    }
    std::span<const float> heardAt(double from, double seconds) const
    {
        return std::span<const float>(heard).subspan(size_t(from * rate), size_t(seconds * rate));
    }
};

TEST(EchoRemoverTest, PassesTheMicrophoneAsItIsWhileNothingElsePlays)
{
    EchoRemover remover(rate);
    const std::vector<float> heard(1600, 0.2f);
    remover.hearPlayed(heard); // ignored: no other app plays
    EXPECT_FALSE(remover.isRemoving());
    EXPECT_EQ(remover.take(heard).data(), heard.data());
}

// The microphone's samples wait for the played sound their echo comes from, then come out without
// it; a monitor that stalls holds them back no longer than `longestWait`.
TEST(EchoRemoverTest, HoldsTheMicrophoneBackUntilThePlayedSoundIsThereAndNoLonger)
{
    const Playing playing(6);
    EchoRemover remover(rate);
    remover.setPlaying(true);
    remover.startPlayed(0);
    size_t out = 0;
    for (double at = 0; at < 3; at += 0.2) {
        remover.hearPlayed(playing.playedAt(at, 0.2));
        out += remover.take(playing.heardAt(at, 0.2)).size();
    }
    ASSERT_TRUE(remover.canceller().delaySeconds());
    EXPECT_NEAR(*remover.canceller().delaySeconds(), 0.05, 0.01);
    EXPECT_GE(out, size_t(3 * rate - 800 - 2 * EchoCanceller::blockFrames)) << "in step: only the echo's delay waits";

    // The microphone's next 0.2 s come before the played sound of them: all but the first 50 ms
    // (whose echo was played before) wait for it.
    const size_t before = out;
    out += remover.take(playing.heardAt(3, 0.2)).size();
    EXPECT_LE(out - before, size_t(0.05 * rate) + 2 * EchoCanceller::blockFrames);
    remover.hearPlayed(playing.playedAt(3, 0.2));
    const std::span<const float> left = remover.take({});
    out += left.size();
    EXPECT_GE(out, size_t(3.2 * rate - 800 - 2 * EchoCanceller::blockFrames));
    double power = 0;
    for (const float sample : left)
        power += double(sample) * sample;
    EXPECT_LT(power / double(left.size()), 0.25 * 0.01 * 0.01) << "their echo is 20 dB down";

    // The monitor stalls: no sample waits much more than half a second; once that much waits, all
    // of it is heard as it is.
    for (double at = 3.2; at < 3.9; at += 0.2) {
        out += remover.take(playing.heardAt(at, 0.2)).size();
        EXPECT_LE(size_t((at + 0.2) * rate) - out, size_t((EchoRemover::longestWait + 0.2) * rate));
    }
    EXPECT_GT(out, size_t(3.5 * rate));

    // Another app stops playing: what was played is forgotten.
    remover.setPlaying(false);
    EXPECT_FALSE(remover.canceller().delaySeconds());
}

}
