/*
 * Feeds TalkMeter pairs of linear levels, the microphone's first and the call's second, and checks
 * who it says is talking, who holds the floor and what its tally adds up. One feed is one tick of
 * 0.1 s, so the tests set durations by the number of calls. Many start from quietMeter, whose 40
 * silent ticks pull the noise floors down so that a loud tick right after counts as voice; those 4
 * s stay in tally.elapsed. Noise floors, hangover and learned echo ratios carry over from tick to
 * tick, so the order of the feeds matters.
 */
#include "TalkMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {
// Turns decibels into the linear amplitude that feed takes: level(-20) is 0.1 and level(-10) about
// 0.316.
float level(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// Long enough that both floors sit near −160.
void silence(TalkMeter &meter, int ticks = 40)
{
    for (int i = 0; i < ticks; ++i)
        meter.feed({0, 0});
}

TalkMeter quietMeter()
{
    TalkMeter meter;
    silence(meter);
    return meter;
}
}

TEST(TalkMeter, ZeroLevelsTalkNobodyAndCountTime)
{
    TalkMeter meter;
    meter.feed({0, 0});
    EXPECT_EQ(meter.micVoice.floorDB, -90.0f);
    EXPECT_EQ(meter.callVoice.floorDB, -90.0f);
    for (int i = 0; i < 9; ++i)
        meter.feed({0, 0});
    EXPECT_NEAR(meter.tally.elapsed, 1.0, 1e-9);
    EXPECT_EQ(meter.tally.you, 0);
    EXPECT_EQ(meter.tally.others, 0);
    EXPECT_EQ(meter.tally.loudestCallDB, -160.0f);
    EXPECT_EQ(meter.floor, TalkMeter::Floor::Nobody);
}

TEST(TalkMeter, FirstTickAndSteadyLevelsAreNeverVoice)
{
    // A sound that is there from the first tick is taken as background, however loud it is.
    TalkMeter meter;
    for (int i = 0; i < 300; ++i) {
        meter.feed({0.9f, 0.9f});
        EXPECT_FALSE(meter.youTalking) << i;
        EXPECT_FALSE(meter.othersTalking) << i;
    }
    // The loudest call level follows the level itself, not the voice decision: it reaches 0.9
    // (about −0.9 dB) although othersTalking stayed false throughout.
    EXPECT_NEAR(meter.tally.loudestCallDB, TalkMeter::decibels(0.9f), 1e-6);
}

TEST(TalkMeter, SteadySoundAfterSilenceCountsUntilTheFloorCreepsUp)
{
    TalkMeter meter = quietMeter();
    int talkingTicks = 0;
    // The i == 0 part lets the first feed happen, since nobody talks before it. The bound of 2000
    // ends the loop if the voice never stops, and the check after it then fails.
    for (int i = 0; i < 2000 && (i == 0 || meter.othersTalking); ++i) {
        meter.feed({0, level(-30)});
        talkingTicks += meter.othersTalking;
    }
    EXPECT_FALSE(meter.othersTalking);
    // From about −160 the floor rises 0.2 dB a tick until it is within 10 dB of −30 (600 ticks),
    // and the hangover adds three.
    EXPECT_NEAR(talkingTicks, 603, 2);
}

// One voiced tick on one side, just above or exactly at that side's minimum: −52 dB for the call,
// −58 dB for the microphone. After quietMeter the noise floor lies so far below that this minimum
// decides.
struct BoundCase
{
    const char *name;
    bool mic;
    float db;
    bool talks;
};
class TalkMeterBound : public ::testing::TestWithParam<BoundCase> {};
TEST_P(TalkMeterBound, VoiceMustLieStrictlyAboveTheMinimum)
{
    const BoundCase &c = GetParam();
    TalkMeter meter = quietMeter();
    meter.feed(c.mic ? TalkMeter::Levels{level(c.db), 0} : TalkMeter::Levels{0, level(c.db)});
    EXPECT_EQ(c.mic ? meter.youTalking : meter.othersTalking, c.talks);
}
INSTANTIATE_TEST_SUITE_P(Cases, TalkMeterBound,
    ::testing::Values(BoundCase{"call_above", false, -51, true}, BoundCase{"call_at", false, -52, false},
                      BoundCase{"mic_above", true, -57, true}, BoundCase{"mic_at", true, -58, false}),
    [](const auto &info) { return std::string(info.param.name); });

struct HangoverCase
{
    const char *name;
    bool mic;
    // Applies to the silent ticks alone; the voiced tick before them is heard with the microphone
    // open.
    bool micOpenAfter;
};
class TalkMeterHangover : public ::testing::TestWithParam<HangoverCase> {};
TEST_P(TalkMeterHangover, LastsThreeTicks)
{
    const HangoverCase &c = GetParam();
    TalkMeter meter = quietMeter();
    meter.feed(c.mic ? TalkMeter::Levels{level(-20), 0} : TalkMeter::Levels{0, level(-20)});
    EXPECT_TRUE(c.mic ? meter.youTalking : meter.othersTalking);
    meter.micOpen = c.micOpenAfter;
    for (int i = 0; i < 3; ++i) {
        meter.feed({0, 0});
        if (c.mic) {
            // The counter reads 2, 1, 0 over the three silent ticks, and the side still talks at
            // 0. It runs down with the microphone closed too, though youTalking then drops at
            // once.
            EXPECT_EQ(meter.micVoice.hang, 2 - i);
            EXPECT_EQ(meter.youTalking, c.micOpenAfter) << i;
        } else {
            EXPECT_TRUE(meter.othersTalking) << i;
        }
    }
    // The fourth silent tick finds the hangover used up.
    meter.feed({0, 0});
    EXPECT_FALSE(meter.youTalking);
    EXPECT_FALSE(meter.othersTalking);
}
INSTANTIATE_TEST_SUITE_P(Cases, TalkMeterHangover,
    ::testing::Values(HangoverCase{"call", false, true}, HangoverCase{"mic", true, true},
                      HangoverCase{"mic_closed_meanwhile", true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TalkMeter, ClosedMicNeverTalksWhileTheRestGoesOn)
{
    TalkMeter meter = quietMeter();
    meter.micOpen = false;
    // Ten ticks with a silent call, then ten with a voice in it: 1 s for the others, and 2 s on
    // top of the 4 s from quietMeter. The microphone is louder than the call throughout, so its
    // being closed is what keeps tally.you at 0.
    for (int i = 0; i < 20; ++i)
        meter.feed({level(-10), i < 10 ? 0 : level(-20)});
    EXPECT_EQ(meter.tally.you, 0);
    EXPECT_NEAR(meter.tally.others, 1.0, 1e-9);
    EXPECT_NEAR(meter.tally.elapsed, 6.0, 1e-9);
    EXPECT_EQ(meter.floor, TalkMeter::Floor::Others);
}

struct EchoCase
{
    const char *name;
    // The microphone's level as a fraction of the call's.
    float micOverCall;
    bool youTalk;
};
class TalkMeterEcho : public ::testing::TestWithParam<EchoCase> {};
TEST_P(TalkMeterEcho, BeforeTwentyRatiosTheMicMustBeatAThirdOfTheCall)
{
    TalkMeter meter = quietMeter();
    const float call = level(-20);
    // With the call at 0.1 the microphone gets 0.033 or 0.031, about −30 dB. Both are far above
    // its −58 dB minimum, so the echo gate makes the difference.
    meter.feed({call * GetParam().micOverCall, call});
    ASSERT_TRUE(meter.othersTalking);
    EXPECT_EQ(meter.youTalking, GetParam().youTalk);
    // The ratio is learned whether or not the microphone passed, and the silent ticks before added
    // none.
    EXPECT_EQ(meter.echo.ratios.size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(Cases, TalkMeterEcho,
    ::testing::Values(EchoCase{"above", 0.33f, true}, EchoCase{"below", 0.31f, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TalkMeter, EchoGateLearnsOnlyFromTheOthersAndKeepsThreeHundred)
{
    TalkMeter::EchoGate gate;
    // A call level of zero or NaN gives no usable ratio, so nothing is stored.
    gate.learn(1, 0);
    gate.learn(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(gate.ratios.empty());
    for (int i = 0; i < 400; ++i)
        gate.learn(float(i), 1);
    ASSERT_EQ(gate.ratios.size(), 300u);
    // Ratios 0 to 399 went in, and the oldest 100 were dropped to keep 300.
    EXPECT_EQ(gate.ratios.front(), 100.0f);
    // The 20th percentile of 100…399 is the element at index 59: 159.
    EXPECT_TRUE(gate.passes(159.0f * 3.2f + 1, 1));
    // The limit is 3.2 times the percentile times the call's level, here 508.8, and a microphone
    // exactly at it does not pass.
    EXPECT_FALSE(gate.passes(159.0f * 3.2f, 1));

    TalkMeter meter = quietMeter();
    // The user talking alone teaches the gate nothing, as there is no call sound to echo.
    meter.feed({level(-20), 0});
    EXPECT_TRUE(meter.echo.ratios.empty());
}

struct InterruptionCase
{
    const char *name;
    int ticksAfterOthersStopped; // 0: the very next tick
    int voicedTicks;             // the turn lasts three ticks longer (the hangover)
    int interruptions;
};
class TalkMeterInterruptions : public ::testing::TestWithParam<InterruptionCase> {};
TEST_P(TalkMeterInterruptions, CountOncePerTurnOnItsTenthTick)
{
    const InterruptionCase &c = GetParam();
    TalkMeter meter = quietMeter();
    for (int i = 0; i < 10; ++i)
        meter.feed({0, level(-20)});
    // These ticks use up the others' hangover, so they still talk after the third and stop on the
    // next one. With ticksAfterOthersStopped at 0 the user's first voiced tick is that very tick.
    for (int i = 0; i < 3; ++i)
        meter.feed({0, 0});
    ASSERT_TRUE(meter.othersTalking);
    silence(meter, c.ticksAfterOthersStopped);
    for (int i = 0; i < c.voicedTicks; ++i)
        meter.feed({level(-20), 0});
    // Lets the user's hangover run out so that the turn ends: 7 voiced ticks make a turn of ten
    // and count, 6 make nine and do not.
    silence(meter, 5);
    EXPECT_EQ(meter.tally.interruptions, c.interruptions);
}
INSTANTIATE_TEST_SUITE_P(Cases, TalkMeterInterruptions,
    ::testing::Values(InterruptionCase{"turn_of_ten_right_after", 0, 7, 1},
                      InterruptionCase{"turn_of_nine_right_after", 0, 6, 0},
                      InterruptionCase{"long_turn_counts_once", 0, 40, 1},
                      InterruptionCase{"turn_a_tick_later", 1, 40, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TalkMeter, FiveTicksAloneTakeTheFloorFromNobody)
{
    TalkMeter meter = quietMeter();
    const double before = meter.tally.elapsed;
    for (int i = 0; i < 4; ++i) {
        meter.feed({level(-20), 0});
        EXPECT_EQ(meter.floor, TalkMeter::Floor::Nobody);
    }
    meter.feed({level(-20), 0});
    EXPECT_EQ(meter.floor, TalkMeter::Floor::You);
    // Four ticks had passed before the fifth: the stretch starts 0.4 s before it, at the turn's start.
    EXPECT_NEAR(meter.stretchStart, before, 1e-9);
    // The clock has moved from 4.0 to 4.5 s by now, so the stretch already measures 0.5 s when the
    // floor is taken.
    EXPECT_GE(meter.tally.longestStretch, 0.5 - 1e-9);
}

TEST(TalkMeter, NobodysFloorCountsBothSidesInOneCounter)
{
    TalkMeter meter = quietMeter();
    for (int i = 0; i < 3; ++i)
        meter.feed({level(-20), 0});
    meter.micOpen = false; // the user's hangover must not overlap the others' ticks
    for (int i = 0; i < 2; ++i)
        meter.feed({0, level(-20)});
    // Three ticks of the user and two of the others add up to five, and whoever talks on the fifth
    // gets the floor. With a counter for each side neither would have reached five.
    EXPECT_EQ(meter.floor, TalkMeter::Floor::Others);
}

TEST(TalkMeter, BothTalkingCountsOverlapAndKeepsTheFloor)
{
    TalkMeter meter = quietMeter();
    for (int i = 0; i < 5; ++i)
        meter.feed({level(-20), 0});
    ASSERT_EQ(meter.floor, TalkMeter::Floor::You);
    const TalkMeter::Tally before = meter.tally;
    // At 0.316 against 0.1 the microphone clears the echo gate. Ten ticks add ten ratios, too few
    // for the gate to leave its fixed starting limit.
    for (int i = 0; i < 10; ++i)
        meter.feed({level(-10), level(-20)});
    EXPECT_EQ(meter.floor, TalkMeter::Floor::You);
    EXPECT_EQ(meter.floorCandidateTicks, 0);
    EXPECT_NEAR(meter.tally.you - before.you, 1.0, 1e-9);
    EXPECT_NEAR(meter.tally.others - before.others, 1.0, 1e-9);
    // Shared time goes into both sides' totals and into overlap as well, so 1 s of it raises all
    // three by 1 s.
    EXPECT_NEAR(meter.tally.overlap - before.overlap, 1.0, 1e-9);
}

TEST(TalkMeter, FiftySilentTicksLeaveTheFloorToNobody)
{
    TalkMeter meter = quietMeter();
    for (int i = 0; i < 5; ++i)
        meter.feed({level(-20), 0});
    // The three hangover ticks still count as talking, so 49 silent ones follow here and the next
    // feed is the fiftieth.
    silence(meter, 3 + 49);
    EXPECT_EQ(meter.floor, TalkMeter::Floor::You);
    meter.feed({0, 0});
    EXPECT_EQ(meter.floor, TalkMeter::Floor::Nobody);
}

struct BrokenLevelCase
{
    const char *name;
    float value;
};
class TalkMeterBrokenLevels : public ::testing::TestWithParam<BrokenLevelCase> {};
TEST_P(TalkMeterBrokenLevels, CountAsSilenceOnEitherSide)
{
    TalkMeter broken = quietMeter();
    TalkMeter silent = quietMeter();
    for (int i = 0; i < 5; ++i) {
        broken.feed({GetParam().value, GetParam().value});
        silent.feed({0, 0});
    }
    // Compares the whole meters, so a broken value that slipped into a floor or a tally would show
    // here; a stored NaN would not even equal itself.
    EXPECT_EQ(broken, silent);
    // The floors stay usable: a real voice still counts afterwards.
    broken.feed({0, level(-20)});
    EXPECT_TRUE(broken.othersTalking);
}
INSTANTIATE_TEST_SUITE_P(Cases, TalkMeterBrokenLevels,
    ::testing::Values(BrokenLevelCase{"plus_infinity", std::numeric_limits<float>::infinity()},
                      BrokenLevelCase{"minus_infinity", -std::numeric_limits<float>::infinity()},
                      BrokenLevelCase{"nan", std::numeric_limits<float>::quiet_NaN()},
                      BrokenLevelCase{"negative", -0.5f}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TalkMeter, RandomStreamsKeepEveryTallyFiniteAndConsistent)
{
    const float odd[] = {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), -1.0f, 1e-30f};
    // A fixed seed makes a failure repeatable; the run and tick printed with it tell where it
    // happened.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> loud(0.0f, 1.0f);
    const auto draw = [&] {
        const int choice = pick(random);
        // Choices 0 to 6 pick an odd value, 7 to 9 an ordinary level. The product of two draws
        // leans towards quiet levels.
        return choice < 7 ? odd[choice] : loud(random) * loud(random);
    };
    for (int run = 0; run < 20; ++run) {
        TalkMeter meter;
        for (int i = 0; i < 3000; ++i) {
            meter.micOpen = pick(random) != 0;
            meter.feed({draw(), draw()});
            const TalkMeter::Tally &t = meter.tally;
            ASSERT_TRUE(std::isfinite(t.you) && std::isfinite(t.others) && std::isfinite(t.overlap)
                        && std::isfinite(t.elapsed) && std::isfinite(t.longestStretch)
                        && std::isfinite(t.loudestCallDB)) << run << ' ' << i;
            ASSERT_LE(t.overlap, t.you + 1e-9);
            ASSERT_LE(t.overlap, t.others + 1e-9);
            // The left side is the time in which at least one side talked; overlap is taken off
            // once because both totals contain it.
            ASSERT_LE(t.you + t.others - t.overlap, t.elapsed + 1e-6);
            ASSERT_LE(meter.echo.ratios.size(), 300u);
        }
    }
}

TEST(TalkMeterTally, RoundTripsAndNeedsEveryKey)
{
    // These fractions are exact in binary, so the round trip can be compared for equality.
    const TalkMeter::Tally tally{61.5, 30.25, 2.5, 120.0, 3, 12.5, -12.5f};
    EXPECT_EQ(TalkMeter::Tally::fromJson(tally.toJson()), tally);
    for (const QString &key : tally.toJson().keys()) {
        QJsonObject partial = tally.toJson();
        partial.remove(key);
        EXPECT_FALSE(TalkMeter::Tally::fromJson(partial)) << key.toStdString();
        // A key that is there with a string in place of a number is refused like a missing one.
        partial.insert(key, u"3"_s);
        EXPECT_FALSE(TalkMeter::Tally::fromJson(partial)) << key.toStdString();
    }
    QJsonObject fraction = tally.toJson();
    // Interruptions are a count, so a number with a fraction is refused too.
    fraction.insert("interruptions"_L1, 2.5);
    EXPECT_FALSE(TalkMeter::Tally::fromJson(fraction));
}
