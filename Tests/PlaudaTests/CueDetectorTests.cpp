/*
 * Checks the path from a pattern of onsets to a gesture or a rejection, with levels and scores
 * made up by the tests instead of audio. The pure parts come first: reading raw values, tuning by
 * sensitivity and sound, and the gate's verdict on a set of windows against a set of onsets. The
 * later tests drive a CueDetector by hand: they put a Pending in place, add windows to its gate
 * and call resolve(), which leaves the pattern pending until a window reaches far enough past the
 * last onset or the wait runs out.
 */
#include "CueDetector.h"

#include <gtest/gtest.h>

namespace {

// Reading is exact: a capitalised "Double" and a null string give nothing rather than a default,
// so the caller has to bring its own fallback. Two spellings are pinned as literals because a
// round trip alone would still pass if both directions changed together.
TEST(CueTypesTest, RawValuesRoundTripAndNothingElseReads)
{
    for (const Gesture g : allGestures)
        EXPECT_EQ(gestureFromRaw(rawValue(g)), g);
    for (const CueSound s : allCueSounds)
        EXPECT_EQ(cueSoundFromRaw(rawValue(s)), s);
    for (const Sensitivity s : allSensitivities)
        EXPECT_EQ(sensitivityFromRaw(rawValue(s)), s);
    EXPECT_EQ(rawValue(CueSound::Snap), u"snap"_qs);
    EXPECT_EQ(rawValue(Sensitivity::Normal), u"normal"_qs);
    EXPECT_FALSE(gestureFromRaw(u"Double"_qs));
    EXPECT_FALSE(sensitivityFromRaw(QString()));
}

struct TuningCase
{
    Sensitivity sensitivity;
    CueSound sound;
    float riseDB;
    double maxGap;
    float threshold;
};

// Each step towards High lowers the needed rise by 2 dB and the threshold by 0.15. Listening for
// snaps takes another 2 dB off the rise and gives a gap of 1.0 s instead of 0.7, but leaves the
// threshold alone: at Normal a clap needs 16 dB, a snap 14 dB, and both score against 0.5.
TEST(CueDetectorTest, TuningAndThresholdFollowTheSensitivityAndTheSound)
{
    const TuningCase cases[] = {
        {Sensitivity::Low, CueSound::Clap, 18, 0.7, 0.65f},   {Sensitivity::Normal, CueSound::Clap, 16, 0.7, 0.5f},
        {Sensitivity::High, CueSound::Clap, 14, 0.7, 0.35f},  {Sensitivity::Low, CueSound::Snap, 16, 1.0, 0.65f},
        {Sensitivity::Normal, CueSound::Snap, 14, 1.0, 0.5f}, {Sensitivity::High, CueSound::Snap, 12, 1.0, 0.35f},
    };
    TransientPattern::Tuning base;
    base.riseDB = 99; // never used: the sensitivity decides
    for (const TuningCase &c : cases) {
        const auto tuned = CueDetector::tuning(base, c.sensitivity, c.sound);
        EXPECT_EQ(tuned.riseDB, c.riseDB) << rawValue(c.sensitivity).toStdString() << rawValue(c.sound).toStdString();
        EXPECT_EQ(tuned.maxGap, c.maxGap);
        // Depends on neither choice, so it has to come through from the base unchanged.
        EXPECT_EQ(tuned.decayDB, base.decayDB);
        EXPECT_EQ(CueDetector::threshold(c.sensitivity), c.threshold);
    }
    // A base that already allows more than a second keeps it for snaps.
    base.maxGap = 1.5;
    // A snap's gap is the larger of the base's and 1.0 s; a fixed 1.0 would shorten this base.
    EXPECT_EQ(CueDetector::tuning(base, Sensitivity::Normal, CueSound::Snap).maxGap, 1.5);
}

// Fills in only the clap and typing scores and leaves the other two at zero, so a case about snaps
// has to spell out its SoundWindow.
SoundWindow window(double start, double end, float clap, float typing = 0)
{
    return SoundWindow{start, end, clap, 0, typing, 0};
}

struct GateCase
{
    // Becomes part of the test's name, so it has to be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    std::vector<SoundWindow> windows;
    std::vector<double> onsets;
    // What the best score has to reach. The floor for a single onset follows from it as 0.6 times
    // the threshold: 0.5 gives 30%, 0.65 gives 39%.
    float threshold;
    ClassifierGate::Decision decision;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GateCase; without it a failing case would be printed as raw bytes.
void PrintTo(const GateCase &c, std::ostream *os)
{
    *os << c.name;
}

class GateDecisions : public ::testing::TestWithParam<GateCase>
{
};

TEST_P(GateDecisions, Decide)
{
    ClassifierGate gate;
    for (const SoundWindow &w : GetParam().windows)
        gate.add(w);
    const auto decision = gate.decide(GetParam().onsets, GetParam().threshold);
    EXPECT_EQ(decision, GetParam().decision) << decision.reason.toStdString();
}

// Two onsets at 1.0 and 1.3 s; the classifier's half-second windows every 0.125 s.
const std::vector<SoundWindow> clapping = {window(0.75, 1.25, 0.8f), window(1.0, 1.5, 0.3f)};

INSTANTIATE_TEST_SUITE_P(
    Cases, GateDecisions,
    ::testing::Values(
        GateCase{"claps", clapping, {1.0, 1.3}, 0.5f, ClassifierGate::Decision::accept(0.8f)},
        GateCase{"a_snap_counts_for_claps", {SoundWindow{0.75, 1.5, 0, 0.7f, 0, 0}}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::accept(0.7f)},
        GateCase{"typing", {window(0.75, 1.25, 0.8f), window(1.0, 1.5, 0.9f, 0.5f)}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::reject(u"they sounded like typing (50%)"_qs)},
        GateCase{"too_weak", {window(0.75, 1.5, 0.45f)}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::reject(u"they didn't sound like claps or snaps (45%, needs 50%)"_qs)},
        GateCase{"too_weak_passes_at_high", {window(0.75, 1.5, 0.45f)}, {1.0, 1.3}, 0.35f,
                 ClassifierGate::Decision::accept(0.45f)},
        // The second window starts after the first onset and the first ends too soon after the
        // second: nothing covers the second onset.
        GateCase{"an_onset_uncovered", {window(0.75, 1.31, 0.8f), window(1.35, 1.85, 0.8f)}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::reject(u"one of them didn't sound like a clap (0%, needs 30%)"_qs)},
        GateCase{"needs_39_at_low", {window(0.75, 1.25, 0.9f), window(1.0, 1.5, 0.38f)}, {1.0, 1.3}, 0.65f,
                 ClassifierGate::Decision::reject(u"one of them didn't sound like a clap (38%, needs 39%)"_qs)},
        // A score short of its floor never reads as the floor.
        GateCase{"just_under_the_threshold", {window(0.75, 1.5, 0.499f)}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::reject(u"they didn't sound like claps or snaps (49%, needs 50%)"_qs)},
        GateCase{"just_under_the_onset_floor", {window(0.75, 1.25, 0.9f), window(1.0, 1.5, 0.298f)}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::reject(u"one of them didn't sound like a clap (29%, needs 30%)"_qs)},
        GateCase{"just_under_39_at_low", {window(0.75, 1.25, 0.9f), window(1.0, 1.5, 0.3899f)}, {1.0, 1.3}, 0.65f,
                 ClassifierGate::Decision::reject(u"one of them didn't sound like a clap (38%, needs 39%)"_qs)},
        // One soft clap of a triple whose two others are clear.
        GateCase{"a_weak_clap_of_a_triple", {window(0.6, 1.1, 0.8f), window(1.2, 1.45, 0.1f), window(1.5, 2.0, 0.7f)},
                 {1.0, 1.3, 1.6}, 0.5f, ClassifierGate::Decision::accept(0.8f)},
        GateCase{"a_weak_clap_of_a_triple_with_another_unclear",
                 {window(0.6, 1.1, 0.8f), window(1.2, 1.45, 0.1f), window(1.5, 2.0, 0.4f)}, {1.0, 1.3, 1.6}, 0.5f,
                 ClassifierGate::Decision::reject(u"one of them didn't sound like a clap (10%, needs 30%)"_qs)},
        GateCase{"a_weak_clap_of_a_double", {window(0.6, 1.1, 0.9f), window(1.2, 1.45, 0.1f)}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::reject(u"one of them didn't sound like a clap (10%, needs 30%)"_qs)},
        // Windows of about a second, every 0.48 s, each covering both claps.
        GateCase{"long_windows", {window(0.48, 1.44, 0.7f), window(0.96, 1.92, 0.6f)}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::accept(0.7f)},
        // Onsets fall on the frame clock, window edges on the sample clock: a window starting at
        // an onset covers it, whichever way the two roundings went.
        GateCase{"a_window_starting_at_the_onset", {window(0.6, 1.16, 0.1f), window(1.16, 1.66, 0.9f)}, {1.16, 1.46},
                 0.5f, ClassifierGate::Decision::accept(0.9f)},
        GateCase{"no_onsets", clapping, {}, 0.5f, ClassifierGate::Decision::reject(u"no claps"_qs)},
        GateCase{"nothing_overlaps", {window(0.0, 0.5, 0.9f), window(1.45, 1.95, 0.9f)}, {1.0, 1.3}, 0.5f,
                 ClassifierGate::Decision::reject(u"the sound classifier hadn't caught up"_qs)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClassifierGateTest, KeepsTheLastEightSecondsOfWindows)
{
    ClassifierGate gate;
    // The newest end is 20.0, so the cut lies at 12.0: a window ending exactly there stays and the
    // one ending at 11.5 goes. These values are exact in binary, so rounding can't move the edge.
    for (const double end : {11.5, 12.0, 19.875, 20.0})
        gate.add(window(end - 0.5, end, 0));
    std::vector<double> ends;
    for (const SoundWindow &w : gate.windows())
        ends.push_back(w.end);
    EXPECT_EQ(ends, (std::vector<double>{12.0, 19.875, 20.0}));
}

TEST(CueDetectorTest, APendingPatternWaitsForTheClassifierAtMostSixTenthsOfASecond)
{
    CueDetector detector(TransientPattern::Tuning{}, Sensitivity::Normal, CueSound::Clap);
    // A hundred frames of 10 ms bring the pattern's clock to about 1 s, past the three onsets set
    // below.
    for (int i = 0; i < 100; ++i)
        detector.pattern.feed(-70);
    // The last field is the time the wait is counted from, not the time of an onset.
    detector.pending = CueDetector::Pending{Gesture::Triple, {0.3, 0.6, 0.9}, detector.pattern.time()};
    const double since = detector.pattern.time();
    std::vector<CueEvent> events;
    // No window is ever added, so only the time limit can end this loop. The limit is checked
    // after each frame, which is why the wait may overshoot 0.6 s by less than one 10 ms frame.
    while (events.empty()) {
        detector.pattern.feed(-70);
        detector.resolve(events);
    }
    EXPECT_GE(detector.pattern.time() - since, 0.6);
    EXPECT_LT(detector.pattern.time() - since, 0.61);
    // The rejection carries the number of onsets and the time of the last one.
    EXPECT_EQ(events, (std::vector<CueEvent>{CueRejected{u"the sound classifier hadn't caught up"_qs, 3, 0.9}}));
    EXPECT_FALSE(detector.pending);
}

TEST(CueDetectorTest, AWindowReachingThreeTenthsPastTheLastOnsetDecidesAtOnce)
{
    CueDetector detector(TransientPattern::Tuning{}, Sensitivity::Normal, CueSound::Snap);
    // No frame is fed in this test, so the wait can't run out and only the windows can settle the
    // pattern.
    detector.pending = CueDetector::Pending{Gesture::Double, {1.0, 1.3}, 0};
    std::vector<CueEvent> events;
    detector.gate.add(window(0.75, 1.25, 0.8f));
    detector.resolve(events);
    EXPECT_TRUE(events.empty());
    // The first window ended at 1.25, short of the 1.6 s needed. This one ends exactly 0.3 s past
    // the last onset, which is enough. The event still reports 0.8, the best score of both
    // windows, while 0.6 is what covers the second onset.
    detector.gate.add(window(1.1, 1.3 + 0.3, 0.6f));
    detector.resolve(events);
    // The event names the sound listened for, whichever label scored.
    EXPECT_EQ(events, (std::vector<CueEvent>{CueGesture{Gesture::Double, CueSound::Snap, 1.3, 0.8f}}));
}

TEST(CueDetectorTest, ADoubleClapInAQuietRoomBecomesAGesture)
{
    CueDetector detector(TransientPattern::Tuning{}, Sensitivity::Normal, CueSound::Clap);
    std::vector<CueEvent> events;
    for (int frame = 0; frame < 300; ++frame) {
        const float db = frame == 50 || frame == 80 ? -20.f : -70.f;
        for (const auto &event : detector.pattern.feed(db)) {
            // The test feeds the pattern directly, so it has to hand a completed pattern over to
            // pending itself, before resolve() runs for the same frame.
            if (const auto *p = std::get_if<TransientPattern::Pattern>(&event))
                detector.pending = CueDetector::Pending{p->gesture, p->onsets, detector.pattern.time()};
        }
        // The classifier's windows, 0.125 s apart, heard claps around the two onsets.
        if (frame % 12 == 0 && frame >= 50) {
            // Frame 84 gives a window from 0.34 to 0.84 s, which covers the onsets at 0.5 and 0.8
            // s and scores 0.9. From frame 132 on the windows start after the second onset and
            // score 0.1, which must not pull the result down.
            const double end = double(frame) * 0.01;
            detector.gate.add(window(end - 0.5, end, end - 0.5 <= 0.8 ? 0.9f : 0.1f));
        }
        detector.resolve(events);
    }
    // Stops the test before events[0] is read from an empty vector, and shows that the pattern is
    // answered only once in the 3 s.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], CueEvent(CueGesture{Gesture::Double, CueSound::Clap, 0.8, 0.9f}));
}

} // namespace
