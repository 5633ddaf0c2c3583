#include "TransientPattern.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Event = TransientPattern::Event;
using Transient = TransientPattern::Transient;
using Pattern = TransientPattern::Pattern;
using Rejected = TransientPattern::Rejected;

constexpr float quietDB = -70;
constexpr float clapDB = -20;

// The detector's own clock: frame n is handled at n × 0.01 s, told as the nearest double to n / 100.
double at(int frame)
{
    return double(frame) / 100.0;
}

// Loudness frames of a test: a quiet room with claps (one loud frame each) and longer sounds.
struct Levels
{
    std::vector<float> frames;
    Levels &quietUntil(int frame)
    {
        while (int(frames.size()) < frame)
            frames.push_back(quietDB);
        return *this;
    }
    Levels &clapAt(int frame)
    {
        quietUntil(frame);
        frames.push_back(clapDB);
        return *this;
    }
    // A run of given levels, starting right after the frames so far.
    Levels &then(const std::vector<float> &levels)
    {
        frames.insert(frames.end(), levels.begin(), levels.end());
        return *this;
    }
    Levels &soundAt(int frame, int length, float db)
    {
        quietUntil(frame);
        frames.insert(frames.end(), size_t(length), db);
        return *this;
    }
    // Talking that grows in small steps, so it never starts like a clap.
    Levels &talkAt(int frame, int length)
    {
        quietUntil(frame);
        for (const float step : {-63.f, -56.f, -49.f})
            frames.push_back(step);
        frames.insert(frames.end(), size_t(length), -42.f);
        return *this;
    }
};

struct Heard
{
    int frame;
    Event event;
};

std::vector<Heard> run(TransientPattern &detector, const std::vector<float> &levels)
{
    std::vector<Heard> heard;
    for (size_t i = 0; i < levels.size(); ++i) {
        for (Event &event : detector.feed(levels[i]))
            heard.push_back({int(i), std::move(event)});
    }
    return heard;
}

std::vector<Event> eventsOf(const std::vector<Heard> &heard)
{
    std::vector<Event> events;
    for (const Heard &h : heard)
        events.push_back(h.event);
    return events;
}

std::string describe(const std::vector<Event> &events)
{
    std::string text;
    for (const Event &event : events) {
        if (const auto *t = std::get_if<Transient>(&event))
            text += "transient(" + std::to_string(t->time) + ") ";
        else if (const auto *p = std::get_if<Pattern>(&event))
            text += (p->gesture == Gesture::Double ? "double(" : "triple(") + std::to_string(p->onsets.size()) + ") ";
        else if (const auto *r = std::get_if<Rejected>(&event))
            text += "rejected(" + r->reason.toStdString() + ", " + std::to_string(r->transients) + ") ";
    }
    return text;
}

TEST(TransientPatternTest, SilenceGivesNothingAndTheFloorMovesAtItsRates)
{
    TransientPattern detector;
    EXPECT_TRUE(detector.feed(-100).empty());
    EXPECT_FLOAT_EQ(detector.floorDB(), -80); // never below the lowest floor
    float floor = detector.floorDB();
    for (int frame = 1; frame < 120; ++frame) {
        EXPECT_TRUE(detector.feed(-40).empty());
        // Quick while the first half second lasts, slow afterwards.
        EXPECT_NEAR(detector.floorDB() - floor, frame < 50 ? 0.6 : 0.03, 1e-4) << frame;
        floor = detector.floorDB();
    }
    // Falling is quick: 30 % of the difference a frame.
    const float before = detector.floorDB();
    detector.feed(-100);
    EXPECT_NEAR(detector.floorDB(), before + (-80 - before) * 0.3f, 1e-4);
}

struct GroupCase
{
    const char *name;
    std::function<Levels()> levels;
    std::vector<Event> expected;
};

void PrintTo(const GroupCase &c, std::ostream *os)
{
    *os << c.name;
}

class TransientPatternGroups : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(TransientPatternGroups, GiveTheirEvents)
{
    TransientPattern detector;
    Levels levels = GetParam().levels();
    levels.quietUntil(int(levels.frames.size()) + 300);
    const std::vector<Event> events = eventsOf(run(detector, levels.frames));
    EXPECT_EQ(events, GetParam().expected) << describe(events);
}

const std::vector<GroupCase> groupCases = {
    {"double", [] { return Levels().clapAt(50).clapAt(80); },
     {Transient{at(50), clapDB}, Transient{at(80), clapDB}, Pattern{Gesture::Double, {at(50), at(80)}}}},
    {"triple", [] { return Levels().clapAt(50).clapAt(80).clapAt(110); },
     {Transient{at(50), clapDB}, Transient{at(80), clapDB}, Transient{at(110), clapDB},
      Pattern{Gesture::Triple, {at(50), at(80), at(110)}}}},
    {"four_in_a_row", [] { return Levels().clapAt(50).clapAt(80).clapAt(110).clapAt(140); },
     {Transient{at(50), clapDB}, Transient{at(80), clapDB}, Transient{at(110), clapDB}, Transient{at(140), clapDB},
      Rejected{u"there were more than 3 in a row"_qs, 4, at(181)}}},
    {"single_closes_silently", [] { return Levels().clapAt(50); }, {Transient{at(50), clapDB}}},
    // Ten frames are 100 ms exactly.
    {"too_close", [] { return Levels().clapAt(50).clapAt(60); },
     {Transient{at(50), clapDB}, Transient{at(60), clapDB},
      Rejected{u"they were too close together (100 ms)"_qs, 2, at(101)}}},
    {"inside_the_refractory_time_one_transient", [] { return Levels().clapAt(50).clapAt(55); },
     {Transient{at(50), clapDB}}},
    {"exact_shortest_gap_accepted", [] { return Levels().clapAt(50).clapAt(62); },
     {Transient{at(50), clapDB}, Transient{at(62), clapDB}, Pattern{Gesture::Double, {at(50), at(62)}}}},
    {"exact_longest_gap_accepted", [] { return Levels().clapAt(50).clapAt(120); },
     {Transient{at(50), clapDB}, Transient{at(120), clapDB}, Pattern{Gesture::Double, {at(50), at(120)}}}},
    {"no_quiet_before", [] { return Levels().talkAt(20, 60).clapAt(84).clapAt(114); },
     {Transient{at(84), clapDB}, Transient{at(114), clapDB},
      Rejected{u"there was no quiet before the first one"_qs, 2, at(155)}}},
    {"no_quiet_before_a_lone_one", [] { return Levels().talkAt(20, 60).clapAt(84); }, {Transient{at(84), clapDB}}},
    {"a_whistle_in_the_group", [] { return Levels().clapAt(50).soundAt(80, 30, clapDB); },
     {Transient{at(50), clapDB}, Rejected{u"one was a long sound, not a clap"_qs, 2, at(149)}}},
    {"a_lone_whistle", [] { return Levels().soundAt(50, 30, clapDB); }, {}},
    {"noise_between_them", [] { return Levels().clapAt(50).soundAt(65, 5, -55).clapAt(80); },
     {Transient{at(50), clapDB}, Transient{at(80), clapDB},
      Rejected{u"there was other noise between them"_qs, 2, at(121)}}},
    // In a hall the reflections swell after the clap has died away, far below it, then fade.
    {"room_echo_between_them",
     [] { return Levels().clapAt(50).then({-50, -62, -56, -52, -53, -55, -57, -59, -62}).clapAt(80); },
     {Transient{at(50), clapDB}, Transient{at(80), clapDB}, Pattern{Gesture::Double, {at(50), at(80)}}}},
    // A large hall's echo outlasts the half second a tail is followed, fading 40 dB a second.
    {"long_hall_echo_between_them",
     [] {
         std::vector<float> fading;
         for (int i = 0; i < 69; ++i)
             fading.push_back(-36 - 0.4f * float(i));
         return Levels().clapAt(50).then(fading).clapAt(120);
     },
     {Transient{at(50), clapDB}, Transient{at(120), clapDB}, Pattern{Gesture::Double, {at(50), at(120)}}}},
    {"noise_after_the_echo",
     [] {
         return Levels().clapAt(50).then({-50, -62, -56, -52, -53, -55, -57, -59, -62}).quietUntil(63)
             .then({-58, -52, -47, -47, -47}).clapAt(80);
     },
     {Transient{at(50), clapDB}, Transient{at(80), clapDB},
      Rejected{u"there was other noise between them"_qs, 2, at(121)}}},
    {"echo_louder_than_the_clap_allows",
     [] { return Levels().clapAt(50).then({-50, -55, -57, -59, -56, -50, -44, -38, -33, -33}).clapAt(80); },
     {Transient{at(50), clapDB}, Transient{at(80), clapDB},
      Rejected{u"there was other noise between them"_qs, 2, at(121)}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TransientPatternGroups, ::testing::ValuesIn(groupCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct GapCase
{
    int gap;          // frames between the two claps
    bool isDouble;    // else two lone claps, or a rejected pair when `rejected` is set
    QString rejected;
    bool overMusic = false; // heard over music another app plays, as the detector measures it then
};

// Music the computer plays as the detector measures it: a level that moves by 12 dB within every
// 40 ms, so that it is audible in the microphone but never starts like a clap.
float musicAt(size_t frame)
{
    constexpr float levels[] = {-60, -50, -50, -48};
    return levels[frame % 4];
}

// A gap is counted in whole frames wherever the claps fall: one long stream holds a pair of claps
// at every frame position over twenty minutes of listening, where times made as frames × 0.01
// drift on either side of the decimal. Over music the pairs must still be pairs, not the music's
// beat.
class TransientPatternGaps : public ::testing::TestWithParam<GapCase>
{
};

TEST_P(TransientPatternGaps, AreTheSameAtEveryFramePosition)
{
    const GapCase &c = GetParam();
    constexpr int cycle = 257; // frames from one pair to the next: the pairs walk over every position
    constexpr int pairs = 500;
    Levels levels;
    for (int i = 0; i < pairs; ++i) {
        const int first = 50 + i * cycle + (i * 37) % 100;
        levels.clapAt(first).clapAt(first + c.gap);
    }
    levels.quietUntil(int(levels.frames.size()) + 300);
    // Far into the stream as well as near its start.
    std::vector<float> frames(size_t(119'000), quietDB);
    frames.insert(frames.end(), levels.frames.begin(), levels.frames.end());
    if (c.overMusic) {
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i] == quietDB)
                frames[i] = musicAt(i);
    }

    TransientPattern detector;
    detector.setMacIsPlaying(c.overMusic);
    int doubles = 0;
    int rejections = 0;
    for (const Heard &heard : run(detector, frames)) {
        if (const auto *pattern = std::get_if<Pattern>(&heard.event)) {
            ++doubles;
            ASSERT_EQ(pattern->onsets.size(), 2u);
            EXPECT_EQ(std::llround((pattern->onsets[1] - pattern->onsets[0]) * 100), c.gap);
        } else if (const auto *rejected = std::get_if<Rejected>(&heard.event)) {
            ++rejections;
            EXPECT_EQ(rejected->reason, c.rejected) << heard.frame;
        }
    }
    EXPECT_EQ(detector.isPlaying(), c.overMusic);
    EXPECT_EQ(doubles, c.isDouble ? pairs : 0);
    EXPECT_EQ(rejections, c.rejected.isEmpty() ? 0 : pairs);
}

INSTANTIATE_TEST_SUITE_P(Gaps, TransientPatternGaps,
                         ::testing::Values(GapCase{70, true, {}}, GapCase{15, true, {}}, GapCase{12, true, {}},
                                           // The first closes alone 0.7 s after its onset.
                                           GapCase{71, false, {}},
                                           GapCase{11, false, u"they were too close together (110 ms)"_qs},
                                           GapCase{70, true, {}, true}, GapCase{15, true, {}, true},
                                           GapCase{71, false, {}, true}),
                         [](const auto &info) {
                             return "frames_" + std::to_string(info.param.gap) + (info.param.overMusic ? "_over_music" : "");
                         });

TEST(TransientPatternTest, ADoubleClosesOnceTheQuietAndTheLongestGapHavePassed)
{
    TransientPattern detector;
    const std::vector<Heard> heard = run(detector, Levels().clapAt(50).clapAt(80).quietUntil(300).frames);
    ASSERT_EQ(heard.size(), 3u);
    // The second clap ends at frame 81: 0.6 s of quiet after it and 0.7 s after its onset.
    EXPECT_GE(at(heard[2].frame) - at(81), 0.6);
    EXPECT_GE(at(heard[2].frame) - at(80), 0.7);
    EXPECT_LT(at(heard[2].frame - 1) - at(80), 0.7);
}

TEST(TransientPatternTest, PlaybackHeardInTheMicrophoneRaisesTheBarUntilTheOtherAppStops)
{
    TransientPattern detector;
    run(detector, Levels().quietUntil(100).frames);
    EXPECT_FALSE(detector.isPlaying());
    // Music under the floor's quiet margin: audible only once another app says it plays.
    run(detector, std::vector<float>(200, -55.f));
    EXPECT_FALSE(detector.isPlaying());
    detector.setMacIsPlaying(true);
    run(detector, std::vector<float>(5, -55.f));
    EXPECT_TRUE(detector.isPlaying());
    EXPECT_FLOAT_EQ(detector.backgroundDB(), -55);
    // While playing, a clap must stand above the music's loudest: the same clap that counts in
    // a quiet room is still one, a bump of the music is not.
    const std::vector<Heard> bump = run(detector, {-55, -44, -55, -55});
    EXPECT_TRUE(bump.empty());
    detector.setMacIsPlaying(false);
    EXPECT_FALSE(detector.isPlaying());
}

// Music as the detector measures it while another app plays, from frame 0 to `length`, with a
// drum hit (one loud frame) every `beat` frames from `firstBeat` on, none after `lastBeat`.
std::vector<float> musicWithBeat(int length, int beat, int firstBeat, int lastBeat)
{
    std::vector<float> frames;
    for (int i = 0; i < length; ++i)
        frames.push_back(i >= firstBeat && i <= lastBeat && (i - firstBeat) % beat == 0 ? -28.f : musicAt(size_t(i)));
    return frames;
}

struct BeatCase
{
    const char *name;
    int beat;                  // frames between the music's drum hits
    std::vector<int> claps;    // frames
    std::vector<Event> groups; // the patterns and rejections expected
    std::vector<int> softer{};  // frames of a sound 9 dB under the claps (a quiet note of the music)
};

void PrintTo(const BeatCase &c, std::ostream *os)
{
    *os << c.name;
}

class TransientPatternBeats : public ::testing::TestWithParam<BeatCase>
{
};

// While another app plays, a sound that keeps the music's beat (the fourth of an even series) is
// told as a transient but joins no group and spoils none: claps between the drum hits are still
// a double or a triple, where the hits would have made "more than 3 in a row".
TEST_P(TransientPatternBeats, JoinNoGroup)
{
    const BeatCase &c = GetParam();
    std::vector<float> frames = musicWithBeat(1400, c.beat, 400, 1300);
    for (const int clap : c.claps)
        frames[size_t(clap)] = -24;
    for (const int soft : c.softer)
        frames[size_t(soft)] = -33;
    TransientPattern detector;
    detector.setMacIsPlaying(true);
    // The music's first three hits are a group like any other (the gate hears them); from the
    // fourth on they are its beat.
    std::vector<Event> groups;
    int told = 0;
    for (const Heard &heard : run(detector, frames)) {
        if (heard.frame >= c.claps.front() && std::holds_alternative<Transient>(heard.event))
            ++told;
        else if (heard.frame >= c.claps.front())
            groups.push_back(heard.event);
    }
    EXPECT_TRUE(detector.isPlaying());
    EXPECT_EQ(groups, c.groups) << describe(groups);
    // The hits after the first clap are told as transients too.
    EXPECT_GE(told, int(c.claps.size()) + (c.beat < 1000 ? 1300 - c.claps.front() : 0) / c.beat - 1);
}

const BeatCase beatCases[] = {
    {"DoubleBetweenHitsHalfASecondApart", 50, {917, 941}, {Pattern{Gesture::Double, {at(917), at(941)}}}},
    {"TripleBetweenHitsHalfASecondApart", 50, {1011, 1030, 1062}, {Pattern{Gesture::Triple, {at(1011), at(1030), at(1062)}}}},
    {"DoubleAcrossASlowBeat", 120, {1053, 1090}, {Pattern{Gesture::Double, {at(1053), at(1090)}}}},
    // Three claps in an even row are no beat: a beat takes four.
    {"EvenTripleWithoutBeat", 1000, {812, 842, 872}, {Pattern{Gesture::Triple, {at(812), at(842), at(872)}}}},
    // A quiet note of the music at the same spacing before them makes no beat of the third.
    {"EvenTripleAfterASofterNote", 1000, {812, 842, 872}, {Pattern{Gesture::Triple, {at(812), at(842), at(872)}}}, {782}},
    {"EvenTripleAfterTwoSofterNotes", 1000, {812, 842, 872}, {Pattern{Gesture::Triple, {at(812), at(842), at(872)}}}, {752, 782}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TransientPatternBeats, ::testing::ValuesIn(beatCases),
                         [](const auto &info) { return std::string(info.param.name); });

// While another app plays, a clap has ended once it sinks back into the music, even when a note
// beginning under it holds the level within the decay of its peak: two such claps are a double,
// not "one was a long sound, not a clap".
TEST(TransientPatternTest, WhilePlayingAClapEndsWhereTheMusicTakesOver)
{
    std::vector<float> frames = musicWithBeat(800, 1, 2000, 0);
    for (const int clap : {500, 560}) {
        frames[size_t(clap)] = -33;
        for (int i = 1; i <= 20; ++i)
            frames[size_t(clap + i)] = -45; // the note: 12 dB under the clap, 3 dB over the music's loudest
    }
    TransientPattern detector;
    detector.setMacIsPlaying(true);
    std::vector<Event> groups;
    for (const Event &event : eventsOf(run(detector, frames)))
        if (!std::holds_alternative<Transient>(event))
            groups.push_back(event);
    EXPECT_EQ(groups, (std::vector<Event>{Pattern{Gesture::Double, {at(500), at(560)}}})) << describe(groups);
}

// While playing, the quiet before a group is measured against its first clap: a swell of the
// music and a soft transient of it just before, both well under the claps, leave a double a double
// (a lone soft transient that found no quiet itself is dropped as ever).
TEST(TransientPatternTest, WhilePlayingTheMusicsSofterMomentsAreQuietBeforeAGroup)
{
    std::vector<float> frames = musicWithBeat(900, 1, 2000, 0);
    for (int i = 492; i < 495; ++i)
        frames[size_t(i)] = -40; // busy, but not loud enough to start anything
    frames[497] = -32;           // a soft transient of the music, after no quiet
    frames[520] = -20;
    frames[550] = -20;
    TransientPattern detector;
    detector.setMacIsPlaying(true);
    std::vector<Event> groups;
    bool softOneTold = false;
    for (const Event &event : eventsOf(run(detector, frames))) {
        if (const auto *transient = std::get_if<Transient>(&event))
            softOneTold = softOneTold || transient->time == at(497);
        else
            groups.push_back(event);
    }
    EXPECT_TRUE(softOneTold);
    EXPECT_EQ(groups, (std::vector<Event>{Pattern{Gesture::Double, {at(520), at(550)}}})) << describe(groups);
}

TEST(TransientPatternTest, ANewTuningKeepsTheFloorAndTheGroup)
{
    TransientPattern detector;
    run(detector, Levels().clapAt(50).quietUntil(60).frames);
    const float floor = detector.floorDB();
    TransientPattern::Tuning snaps;
    snaps.riseDB = 12;
    snaps.maxGap = 1.0;
    detector.tuning = snaps;
    EXPECT_FLOAT_EQ(detector.floorDB(), floor);
    // 0.9 s apart: too far for claps, a double for snaps, and the first onset was kept.
    Levels rest;
    rest.frames.assign(size_t(80), quietDB);
    rest.frames.push_back(clapDB);
    rest.quietUntil(400);
    const std::vector<Event> events = eventsOf(run(detector, rest.frames));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Event(Pattern{Gesture::Double, {at(50), at(140)}})) << describe(events);
}

} // namespace
