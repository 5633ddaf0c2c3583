/*
 * Measures how well the detector finds double and triple claps and snaps, and that speech over
 * music sets off none. Each test builds one long track from generated sounds, adds room noise, and
 * passes it through listen(), which returns the pipeline's events in order. The accuracy test
 * matches gestures to the known onset of each group's last sound; the other test accepts no
 * gesture at all. Random generators have fixed seeds, so gaps and noise repeat between runs.
 */
#include "CuePipeline.h"
#include "FeatureSoundClassifier.h"
#include "SoundSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace Qt::Literals::StringLiterals;

// The whole chain on sounds made at test time: the real classifier behind the detector, at normal
// sensitivity, the way the listener runs it (16 kHz, 50 ms buffers).
namespace {

constexpr int rate = SoundSet::sampleRate;

// `anotherPlays`: another app plays sound meanwhile, so the pipeline's high-pass is on.
std::vector<CueEvent> listen(const std::vector<float> &audio, CueSound sound, bool anotherPlays = false)
{
    // Declared before the pipeline, which gets a pointer to it, so it is destroyed after the
    // pipeline.
    const FeatureSoundClassifier classifier;
    CuePipeline pipeline(rate, Sensitivity::Normal, sound, &classifier);
    // Set before the first buffer, so the whole track is heard under one setting.
    pipeline.setMacIsPlaying(anotherPlays);
    std::vector<CueEvent> events;
    std::vector<float> buffer;
    for (size_t at = 0; at < audio.size(); at += 800) {
        // The last buffer may be shorter: a track of 2000 samples goes in as 800, 800 and 400.
        buffer.assign(audio.begin() + qsizetype(at), audio.begin() + qsizetype(std::min(audio.size(), at + 800)));
        const auto out = pipeline.process(buffer);
        events.insert(events.end(), out.begin(), out.end());
    }
    return events;
}

// Quiet room noise, about -60 dB.
void addRoom(std::vector<float> &audio, std::mt19937 &random)
{
    std::normal_distribution<float> noise(0.0f, 0.001f);
    for (float &sample : audio)
        sample += noise(random);
}

struct GroupCase
{
    const char *name;
    const char *kind;
    CueSound sound;
    Gesture gesture;
    // Gaps are in seconds from the onset of one sound to the onset of the next, not the silence
    // between them.
    double shortestGap;
    double longestGap;
    bool anotherPlays = false;
};

class GestureAccuracy : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(GestureAccuracy, FindsAtLeastNinetyFivePercent)
{
    const GroupCase &c = GetParam();
    QTemporaryDir dir;
    SoundSet sounds(SoundSet::Use::Evaluation, dir.path());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> gap(c.shortestGap, c.longestGap);
    std::uniform_real_distribution<double> rest(1.6, 2.4);

    constexpr int groups = 20;
    const int count = c.gesture == Gesture::Triple ? 3 : 2;
    // A second of lead-in comes before the first sound, so the pipeline has heard some room noise
    // by then.
    std::vector<float> audio(size_t(1.0 * rate), 0.0f);
    std::vector<double> lastOnsets;
    for (int g = 0; g < groups; ++g) {
        for (int n = 0; n < count; ++n) {
            const double onset = double(audio.size()) / rate;
            const std::vector<float> one = sounds.event(QString::fromLatin1(c.kind));
            ASSERT_FALSE(one.empty()) << qPrintable(sounds.error());
            audio.insert(audio.end(), one.begin(), one.end());
            // After a group's last sound the longer rest is drawn instead, at least 1.6 s against
            // gaps of at most 0.8 s, which keeps neighbouring groups apart.
            const double next = n + 1 < count ? gap(random) : rest(random);
            // The track is made to end exactly where the next sound starts, by padding or by
            // cutting a long tail. With an onset at 1.0 s and a gap of 0.2 s it ends at sample
            // 19200, so a sound of 0.3 s loses its last 0.1 s.
            audio.resize(size_t((onset + next) * rate), 0.0f);
            if (n + 1 == count)
                lastOnsets.push_back(onset);
        }
    }
    // Noise goes on once the track is complete, so the padding between sounds carries it too and
    // is not pure zeros.
    addRoom(audio, random);

    const std::vector<CueEvent> events = listen(audio, c.sound, c.anotherPlays);
    int found = 0;
    QStringList missed;
    for (const double last : lastOnsets) {
        bool hit = false;
        for (const CueEvent &event : events)
            if (const auto *gesture = std::get_if<CueGesture>(&event))
                hit = hit || (gesture->gesture == c.gesture && std::abs(gesture->time - last) < 0.05);
        // A hit needs the right gesture within 50 ms of the last onset; a double reported inside a
        // triple group doesn't count.
        if (hit) {
            ++found;
            continue;
        }
        // Rejections near the missed onset only explain a failure in the message; they don't
        // affect the count.
        for (const CueEvent &event : events)
            if (const auto *rejected = std::get_if<CueRejected>(&event); rejected && std::abs(rejected->time - last) < 0.05)
                missed << u"%1 s: %2"_s.arg(last, 0, 'f', 2).arg(rejected->reason);
    }
    std::printf("%s: %d of %d found\n", c.name, found, groups);
    // Whole numbers avoid rounding: 19 of 20 gives 1900 against 1900 and passes, 18 gives 1800 and
    // fails. One group may be missed.
    EXPECT_GE(found * 100, groups * 95) << qPrintable(missed.join(u"; "_s));
}

INSTANTIATE_TEST_SUITE_P(
    Groups, GestureAccuracy,
    ::testing::Values(GroupCase{"double_claps", "clap", CueSound::Clap, Gesture::Double, 0.2, 0.6},
                      GroupCase{"triple_claps", "clap", CueSound::Clap, Gesture::Triple, 0.2, 0.6},
                      GroupCase{"double_snaps", "snap", CueSound::Snap, Gesture::Double, 0.25, 0.8},
                      GroupCase{"triple_snaps", "snap", CueSound::Snap, Gesture::Triple, 0.25, 0.8},
                      // A paused browser tab or a quiet player keeps a stream running, so the
                      // filter is on in many a quiet room.
                      GroupCase{"double_claps_while_another_app_plays", "clap", CueSound::Clap, Gesture::Double, 0.2, 0.6, true},
                      GroupCase{"triple_snaps_while_another_app_plays", "snap", CueSound::Snap, Gesture::Triple, 0.25, 0.8, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CueAccuracy, TenMinutesOfSpeechOverMusicMakeNoGesture)
{
    QTemporaryDir dir;
    SoundSet sounds(SoundSet::Use::Evaluation, dir.path());
    std::mt19937 random(9);
    // Two tracks of each, laid over one another at five offsets: ten minutes, no two stretches alike.
    std::vector<std::vector<float>> speech, music;
    for (int i = 0; i < 2; ++i) {
        speech.push_back(sounds.make(u"speech"_s, false).samples);
        music.push_back(sounds.make(u"music"_s, false).samples);
        // Empty tracks have to stop the test here: without voice samples the loop below would
        // never end, and without music its remainder would divide by zero.
        ASSERT_FALSE(speech.back().empty() || music.back().empty()) << qPrintable(sounds.error());
    }
    std::vector<float> audio;
    for (int round = 0; audio.size() < size_t(600 * rate); ++round) {
        // The voice changes every round and the tune every second one, so four rounds go through
        // all pairs, with music gains of 0.3, 0.4, 0.5 and 0.6.
        const std::vector<float> &voice = speech[size_t(round % 2)];
        const std::vector<float> &tune = music[size_t(round / 2 % 2)];
        // Each round starts the tune 7.3 s further in, wrapping at its end, so a repeated pair is
        // laid over itself differently.
        const size_t shift = size_t(round) * size_t(7.3 * rate) % tune.size();
        const float musicGain = 0.3f + 0.1f * float(round % 4);
        for (size_t i = 0; i < voice.size(); ++i)
            audio.push_back(voice[i] + musicGain * tune[(i + shift) % tune.size()]);
    }
    // The last round usually overshoots, so the track is cut to exactly 600 s.
    audio.resize(size_t(600 * rate));
    addRoom(audio, random);

    // The music may come from the speakers, its player known to play, or from the room.
    for (const bool anotherPlays : {false, true}) {
        for (const CueSound sound : allCueSounds) {
            QStringList gestures;
            // Each call builds a new pipeline, so no state carries over between sounds or
            // settings. Rejected events are ignored, since turning a sound down is the wanted
            // outcome.
            for (const CueEvent &event : listen(audio, sound, anotherPlays))
                if (const auto *gesture = std::get_if<CueGesture>(&event))
                    gestures << u"%1 s (%2)"_s.arg(gesture->time, 0, 'f', 2).arg(gesture->score);
            EXPECT_TRUE(gestures.isEmpty()) << rawValue(sound).toStdString() << (anotherPlays ? " (another app plays)" : "")
                                            << ": " << qPrintable(gestures.join(u", "_s));
        }
    }
}

} // namespace
