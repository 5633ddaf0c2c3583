#include "PlayedLoudest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double rate = 16000;

struct LoudestCase
{
    const char *name;
    float heard;  // what was left at the loudest moment
    float echo;   // what was taken out there
    float before; // what was left in the quieter moments before it, with as much taken out
    bool played;
};

class PlayedLoudestTable : public ::testing::TestWithParam<LoudestCase> {};

// A second of quiet moments, then 50 ms at the window's loudest, then quiet again.
TEST_P(PlayedLoudestTable, TellsTheLoudestMomentOfAWindow)
{
    const LoudestCase &row = GetParam();
    PlayedLoudest loudest(rate);
    std::vector<float> heard(size_t(1.5 * rate), row.before), echo(heard.size(), row.before);
    for (size_t n = size_t(1.0 * rate); n < size_t(1.05 * rate); ++n) {
        heard[n] = row.heard;
        echo[n] = row.echo;
    }
    loudest.add(heard, echo);
    EXPECT_EQ(loudest.at(0.5, 1.5), row.played);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayedLoudestTable, ::testing::Values(
    // The other side's cough: less left than was taken out.
    LoudestCase{"the_other_sides_sound", 0.1f, 0.2f, 0.01f, true},
    LoudestCase{"as_much_left_as_taken_out", 0.1f, 0.1f, 0.01f, true},
    // The user's cough over the other side talking: it stands over the echo at its loudest, though
    // in the quieter moments the echo leads.
    LoudestCase{"a_sound_of_the_room_over_the_echo", 0.3f, 0.1f, 0.01f, false},
    LoudestCase{"nothing_taken_out", 0.3f, 0.0f, 0.0f, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlayedLoudest, KnowsOnlyTheLastSecondsAndNothingYetToCome)
{
    PlayedLoudest loudest(rate);
    const std::vector<float> played(size_t(rate), 0.1f), echo(size_t(rate), 0.5f);
    loudest.add(played, echo);
    EXPECT_TRUE(loudest.at(0.0, 1.0));
    EXPECT_FALSE(loudest.at(1.0, 2.0)) << "not heard yet";
    const std::vector<float> room(size_t(3 * rate), 0.1f);
    loudest.add(room, {});
    EXPECT_FALSE(loudest.at(0.0, 1.0)) << "forgotten";
    EXPECT_FALSE(loudest.at(3.0, 4.0));
}

}
