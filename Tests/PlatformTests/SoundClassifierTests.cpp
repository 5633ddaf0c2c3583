#include "FeatureSoundClassifier.h"
#include "SoundSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace {


// Would any of Sordiva's rules fire on this verdict (the knock rule stands down for typing)?
bool firesMuteRule(const SoundVerdict &verdict)
{
    for (const QString &label : SoundSet::muteLabels()) {
        if (verdict.confidence(label) < SoundSet::threshold(label))
            continue;
        if (label == u"knock"_s && verdict.confidence(u"typing"_s) >= 0.5)
            continue;
        return true;
    }
    return false;
}

// The best label at or above its threshold, with its confidence; "none" when no label reaches one.
std::pair<QString, double> topLabel(const SoundVerdict &verdict)
{
    std::pair<QString, double> best{u"none"_s, 0.0};
    for (const SoundScore &score : verdict.scores)
        if (score.confidence >= SoundSet::threshold(score.label) && score.confidence > best.second)
            best = {score.label, score.confidence};
    return best;
}

std::vector<SoundVerdict> classify(const std::vector<float> &samples, double rate, qsizetype chunk = 1024)
{
    FeatureSoundClassifier classifier;
    auto stream = classifier.makeStream(rate);
    std::vector<SoundVerdict> verdicts;
    for (size_t at = 0; at < samples.size(); at += size_t(chunk))
        stream->analyze(samples.data() + at, std::min<qsizetype>(chunk, qsizetype(samples.size() - at)),
                        [&](const SoundVerdict &v) { verdicts.push_back(v); });
    return verdicts;
}

std::vector<float> sine(double hz, double seconds, double rate)
{
    std::vector<float> samples(size_t(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return samples;
}

}

TEST(SoundClassifierStream, WindowsOfHalfASecondEveryEighthOfASecond)
{
    const auto verdicts = classify(sine(440, 1.0, 16000), 16000, 333);
    ASSERT_EQ(verdicts.size(), 5u); // ends at 0.5, 0.625, 0.75, 0.875, 1.0
    for (size_t i = 0; i < verdicts.size(); ++i) {
        EXPECT_DOUBLE_EQ(verdicts[i].start, 0.125 * double(i));
        EXPECT_DOUBLE_EQ(verdicts[i].end, 0.125 * double(i) + 0.5);
        ASSERT_EQ(verdicts[i].scores.size(), FeatureSoundClassifier::labelNames.size());
        for (const SoundScore &score : verdicts[i].scores) {
            EXPECT_GE(score.confidence, 0.0);
            EXPECT_LE(score.confidence, 1.0);
        }
    }
}

TEST(SoundClassifierStream, OtherRatesKeepTheStreamClockAndTheVerdicts)
{
    const auto at16k = classify(sine(440, 2.0, 16000), 16000);
    for (double rate : {44100.0, 48000.0, 8000.0}) {
        const auto other = classify(sine(440, 2.0, rate), rate, 4096);
        ASSERT_GE(other.size(), at16k.size() - 1) << rate;
        for (size_t i = 0; i + 1 < at16k.size(); ++i) {
            EXPECT_DOUBLE_EQ(other[i].end, at16k[i].end);
            for (size_t l = 0; l < at16k[i].scores.size(); ++l)
                EXPECT_NEAR(other[i].scores[l].confidence, at16k[i].scores[l].confidence, 0.1)
                    << rate << " " << qPrintable(at16k[i].scores[l].label);
        }
    }
}

TEST(SoundClassifierStream, DigitalSilenceNamesNothing)
{
    const std::vector<float> silence(16000, 0.0f);
    for (const SoundVerdict &verdict : classify(silence, 16000))
        for (const SoundScore &score : verdict.scores)
            EXPECT_EQ(score.confidence, 0.0) << qPrintable(score.label);
}

// A stream's windows reuse the frames they share with the window before; each must measure
// exactly as the same window measured on its own.
TEST(SoundClassifierStream, NextWindowsMeasureAsWindowsOnTheirOwn)
{
    std::vector<float> audio = sine(180, 2.0, SoundFeatureExtractor::sampleRate);
    for (size_t i = 0; i < audio.size(); ++i) // a burst every 0.3 s over the hum
        if (i % 4800 < 80)
            audio[i] += (i % 7 < 3 ? 0.4f : -0.4f);
    SoundFeatureExtractor streaming;
    for (size_t start = 0; start + SoundFeatureExtractor::windowLength <= audio.size();
         start += SoundFeatureExtractor::stepLength) {
        SoundFeatureExtractor alone;
        const SoundFeatures expected = alone.measure(audio.data() + start);
        const SoundFeatures next = streaming.measureNext(audio.data() + start);
        EXPECT_EQ(next.values, expected.values) << start;
        EXPECT_EQ(next.peakDb, expected.peakDb) << start;
        EXPECT_EQ(next.leap, expected.leap) << start;
        EXPECT_EQ(next.low, expected.low) << start;
    }
}

// The classifier on sounds made now, none of which it was tuned on. Prints the confusion table:
// for steady kinds each window, for events each event (the best label over the windows holding its
// onset), against the top label at its threshold.
TEST(SoundClassifierEvaluation, EverydaySoundsFireNoRuleAndCoughsAreHeard)
{
    QTemporaryDir scratch;
    SoundSet set(SoundSet::Use::Evaluation, scratch.path());
    QStringList columns{u"none"_s};
    for (const char *label : FeatureSoundClassifier::labelNames)
        columns.append(QString::fromLatin1(label));
    std::map<QString, std::map<QString, int>> table;
    std::map<QString, int> rowTotals;
    std::map<QString, int> firing;
    int coughs = 0;
    std::map<QString, int> fired;
    int coughsHeard = 0;

    for (const QString &kind : SoundSet::evaluatedKinds()) {
        for (bool room : {false, true}) {
            const SoundSet::Track track = set.make(kind, room);
            ASSERT_FALSE(track.samples.empty()) << qPrintable(set.error());
            const QString row = kind + (room ? u" + room"_s : QString());
            const auto verdicts = classify(track.samples, SoundSet::sampleRate);
            if (!SoundSet::isEvent(kind)) {
                for (const SoundVerdict &verdict : verdicts) {
                    ++table[row][topLabel(verdict).first];
                    ++rowTotals[row];
                    firing[row] += firesMuteRule(verdict) ? 1 : 0;
                    for (const QString &label : SoundSet::muteLabels())
                        if (verdict.confidence(label) >= SoundSet::threshold(label))
                            ++fired[row + u" "_s + label];
                }
                continue;
            }
            for (const auto &event : track.events) {
                std::pair<QString, double> best{u"none"_s, 0.0};
                double cough = 0;
                for (const SoundVerdict &verdict : verdicts) {
                    if (verdict.end <= event.start || verdict.start >= event.end)
                        continue;
                    cough = std::max(cough, verdict.confidence(u"cough"_s));
                    if (event.start < verdict.start || event.start > verdict.end - 0.03)
                        continue;
                    const auto top = topLabel(verdict);
                    if (top.second > best.second)
                        best = top;
                }
                ++table[row][best.first];
                ++rowTotals[row];
                if (kind == u"cough"_s) {
                    ++coughs;
                    coughsHeard += cough >= 0.6 ? 1 : 0;
                }
            }
        }
    }

    std::printf("\n%-16s %6s", "truth", "n");
    for (const QString &column : columns)
        std::printf(" %8.8s", qPrintable(column));
    std::printf("\n");
    for (const auto &[row, counts] : table) {
        std::printf("%-16s %6d", qPrintable(row), rowTotals[row]);
        for (const QString &column : columns)
            std::printf(" %8d", counts.count(column) ? counts.at(column) : 0);
        std::printf("\n");
    }
    std::printf("coughs reaching 0.6: %d of %d\n", coughsHeard, coughs);
    for (const auto &[what, count] : fired)
        std::printf("  %s: %d\n", qPrintable(what), count);

    for (const auto &[row, fired] : firing) {
        std::printf("%s: a mute rule fired in %d of %d windows\n", qPrintable(row), fired, rowTotals[row]);
        EXPECT_LE(fired * 100, rowTotals[row]) << qPrintable(row);
    }
    EXPECT_GE(coughsHeard * 10, coughs * 9);
}

namespace {

// One window of 16 kHz audio: a room's quiet hiss, and a noise burst at 0.25 s that rises to
// `peakDb` in 0.5 ms and dies away in `decay` seconds, after a softer touch `touchDb` under it
// that begins `touchLead` seconds before it (none when touchLead is 0).
std::vector<float> hit(float peakDb, double decay, double touchLead, float touchDb)
{
    std::vector<float> samples(size_t(SoundFeatureExtractor::windowLength));
    unsigned seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float(int(seed >> 9 & 0xffff) - 32768) / 32768.0f;
    };
    const double rate = SoundFeatureExtractor::sampleRate;
    const double at = 0.25;
    const float peak = std::pow(10.0f, peakDb / 20);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        double envelope = 0;
        if (t >= at)
            envelope = std::min(1.0, (t - at) / 0.0005) * std::exp(-(t - at) / decay);
        else if (touchLead > 0 && t >= at - touchLead)
            envelope = std::pow(10.0, touchDb / 20);
        samples[i] = peak * float(envelope) * noise() + 0.0003f * noise();
    }
    return samples;
}

struct LeapCase
{
    const char *name;
    float peakDb;
    double decay;
    double touchLead;
    float touchDb;
    bool leaps; // heard as leaping from the quiet in one step, as claps and snaps do
};

class SoundFeaturesLeap : public ::testing::TestWithParam<LeapCase>
{
};

// A clap or a snap leaps from the quiet at once, however loud; a knuckle's knock touches first and
// climbs to its hit in stages, and is then neither clapping nor finger snapping to the classifier.
TEST_P(SoundFeaturesLeap, ClapsAndSnapsLeapAndKnocksClimb)
{
    const LeapCase &c = GetParam();
    SoundFeatureExtractor extractor;
    const SoundFeatures features = extractor.measure(hit(c.peakDb, c.decay, c.touchLead, c.touchDb).data());
    const auto scores = FeatureSoundClassifier::score(features);
    if (c.leaps) {
        EXPECT_GE(features.leap, FeatureSoundClassifier::leapShare);
    } else {
        EXPECT_LE(features.leap, FeatureSoundClassifier::steppedShare);
        EXPECT_EQ(scores[FeatureSoundClassifier::clappingLabel], 0.0);
        EXPECT_EQ(scores[FeatureSoundClassifier::snappingLabel], 0.0);
    }
}

const LeapCase leapCases[] = {
    {"LoudClap", -10, 0.015, 0, 0, true},
    {"QuietClap", -40, 0.015, 0, 0, true},
    {"Snap", -20, 0.004, 0, 0, true},
    {"ClapInAHall", -15, 0.08, 0, 0, true},
    {"KnockWithAFirstTouch", -15, 0.015, 0.012, -25, false},
    {"QuietKnockWithAFirstTouch", -35, 0.015, 0.015, -22, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SoundFeaturesLeap, ::testing::ValuesIn(leapCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A thud on a heavy door (a damped 90 Hz body under a faint click) holds most of its loudest
// moment below 250 Hz, and is neither clapping nor finger snapping; a clap holds little there.
TEST(SoundFeaturesLow, AThudIsDullAndAClapIsNot)
{
    std::vector<float> thud = hit(-40, 0.004, 0, 0); // the click
    for (size_t i = 4000; i < thud.size(); ++i) {
        const double t = double(i - 4000) / SoundFeatureExtractor::sampleRate;
        thud[i] += float(0.3 * std::min(1.0, t / 0.001) * std::exp(-t / 0.04) * std::sin(2 * std::numbers::pi * 90 * t));
    }
    SoundFeatureExtractor extractor;
    const SoundFeatures dull = extractor.measure(thud.data());
    EXPECT_GE(dull.low, FeatureSoundClassifier::dullShare);
    const auto scores = FeatureSoundClassifier::score(dull);
    EXPECT_EQ(scores[FeatureSoundClassifier::clappingLabel], 0.0);
    EXPECT_EQ(scores[FeatureSoundClassifier::snappingLabel], 0.0);
    EXPECT_LE(extractor.measure(hit(-10, 0.015, 0, 0).data()).low, 0.1f);
}

}
