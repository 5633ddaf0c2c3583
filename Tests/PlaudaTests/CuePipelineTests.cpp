#include "Claps.h"
#include "CuePipeline.h"
#include "FakeSoundClassifier.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace {

struct FrameCase
{
    const char *name;
    double rate;
    int frameLength;
};

class FrameLengthTable : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameLengthTable, HoldsTenMillisecondsAndAtLeastOneSample)
{
    EXPECT_EQ(FrameMeter(GetParam().rate).frameLength, GetParam().frameLength);
    EXPECT_EQ(CuePipeline(GetParam().rate, Sensitivity::Normal, CueSound::Clap, nullptr).meter().frameLength,
              GetParam().frameLength);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameLengthTable,
                         ::testing::Values(FrameCase{"at_48000", 48000, 480}, FrameCase{"at_44100", 44100, 441},
                                           FrameCase{"at_16000", 16000, 160}, FrameCase{"half_rounds_up", 8050, 81},
                                           FrameCase{"at_30", 30, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// The levels of the frames these samples complete.
std::vector<float> levels(FrameMeter &meter, const std::vector<float> &samples)
{
    std::vector<float> found;
    for (const float sample : samples)
        if (const auto level = meter.add(sample))
            found.push_back(*level);
    return found;
}

TEST(FrameMeterTest, MeasuresSilenceFullScaleAndFramesAcrossBuffers)
{
    FrameMeter meter(48000);
    EXPECT_EQ(levels(meter, std::vector<float>(480, 0.0f)), std::vector<float>{-180.0f});

    std::vector<float> square(480);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = i % 20 < 10 ? 1.0f : -1.0f;
    EXPECT_EQ(levels(meter, square), std::vector<float>{0.0f});

    // 100 samples make no frame; the next buffers complete it with the sum carried over.
    EXPECT_TRUE(levels(meter, std::vector<float>(100, 0.1f)).empty());
    EXPECT_EQ(meter.count, 100);
    EXPECT_TRUE(levels(meter, std::vector<float>(300, 0.1f)).empty());
    const std::vector<float> last = levels(meter, std::vector<float>(100, 0.1f));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NEAR(last[0], -20.0f, 1e-4);
    EXPECT_EQ(meter.count, 20);
}

// How much of a sine at `hz` the filter lets through, in dB, once it has settled.
double gainDB(double rate, double cutoff, double hz)
{
    HighPass filter(rate, cutoff);
    std::vector<float> samples(static_cast<size_t>(rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    filter.run(samples);
    double sum = 0;
    for (size_t i = samples.size() / 2; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return 10 * std::log10(sum / double(samples.size() / 2) / 0.5);
}

TEST(HighPassTest, TwoSectionsHalveTheCutoffAndKeepWhatLiesAbove)
{
    // Each section is 3 dB down at its cutoff.
    EXPECT_NEAR(gainDB(48000, 3000, 3000), -6.02, 0.1);
    EXPECT_NEAR(gainDB(48000, 3000, 12000), 0.0, 0.5);
    EXPECT_LT(gainDB(48000, 3000, 300), -70);
    // At 6 kHz the cutoff is held at 0.4 × the rate.
    EXPECT_NEAR(gainDB(6000, 3000, 2400), -6.02, 0.1);
    // An empty buffer is left alone, state included.
    HighPass filter(48000, 3000);
    filter.run({});
    EXPECT_EQ(filter, HighPass(48000, 3000));
}

TEST(CuePipelineTest, EachChangeOfPlaybackStartsTheFilterAfreshAndOnlyPlaybackFilters)
{
    CuePipeline pipeline(48000, Sensitivity::Normal, CueSound::Clap, nullptr);
    const HighPass fresh(48000, CuePipeline::playingCutoff);
    const std::vector<float> buffer(480, 0.5f);
    pipeline.process(buffer);
    EXPECT_EQ(pipeline.highPass(), fresh);

    for (const bool playing : {true, false, true}) {
        pipeline.setMacIsPlaying(playing);
        EXPECT_EQ(pipeline.highPass(), fresh) << playing;
        EXPECT_EQ(pipeline.detector.pattern.macIsPlaying(), playing);
        // Only a filter that ran has left its zero state.
        pipeline.process(buffer);
        EXPECT_EQ(pipeline.highPass() != fresh, playing);
    }
    // The same value changes nothing.
    pipeline.setMacIsPlaying(true);
    EXPECT_NE(pipeline.highPass(), fresh);
}

TEST(WindowInboxTest, DrainsByEndKeepingArrivalOrderForEqualEndsAndEmpties)
{
    WindowInbox inbox;
    for (const auto &[end, clap] : std::vector<std::pair<double, float>>{{2.5, 0.1f}, {2.25, 0.2f}, {2.375, 0.3f}, {2.25, 0.4f}})
        inbox.append(SoundWindow{end - 0.5, end, clap, 0, 0, 0});
    std::vector<std::pair<double, float>> drained;
    for (const SoundWindow &window : inbox.drain())
        drained.emplace_back(window.end, window.clap);
    EXPECT_EQ(drained, (std::vector<std::pair<double, float>>{{2.25, 0.2f}, {2.25, 0.4f}, {2.375, 0.3f}, {2.5, 0.1f}}));
    EXPECT_TRUE(inbox.drain().empty());
}

// Runs audio through the pipeline in 50 ms buffers.
std::vector<CueEvent> run(CuePipeline &pipeline, std::vector<float> samples)
{
    std::vector<CueEvent> events;
    for (size_t at = 0; at < samples.size(); at += 800) {
        const auto out = pipeline.process(std::span(samples).subspan(at, std::min<size_t>(800, samples.size() - at)));
        events.insert(events.end(), out.begin(), out.end());
    }
    return events;
}

std::vector<CueEvent> withoutTransients(const std::vector<CueEvent> &events)
{
    std::vector<CueEvent> rest;
    for (const CueEvent &event : events)
        if (!std::holds_alternative<CueTransient>(event))
            rest.push_back(event);
    return rest;
}

TEST(CuePipelineTest, ADoubleClapTheClassifierHeardIsAGesture)
{
    FakeSoundClassifier classifier;
    classifier.script(std::vector<std::vector<SoundScore>>(40, {{u"clapping"_s, 0.9}}));
    CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, &classifier);
    const std::vector<CueEvent> events = run(pipeline, bursts({0.6, 0.9}, 3.0));
    EXPECT_EQ(withoutTransients(events), (std::vector<CueEvent>{CueGesture{Gesture::Double, CueSound::Clap, 0.9, 0.9f}}));
    EXPECT_EQ(std::ranges::count_if(events, [](const CueEvent &e) { return std::holds_alternative<CueTransient>(e); }), 2);
}

// The classifier hears the music the computer plays, and speech or singing in it, beside the
// claps: only the clap and snap labels decide.
TEST(CuePipelineTest, ClapsHeardOverMusicAreAGesture)
{
    FakeSoundClassifier classifier;
    classifier.script(std::vector<std::vector<SoundScore>>(
        40, {{u"music"_s, 0.97}, {u"singing"_s, 0.7}, {u"speech"_s, 0.6}, {u"clapping"_s, 0.55}}));
    CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, &classifier);
    pipeline.setMacIsPlaying(true);
    EXPECT_EQ(withoutTransients(run(pipeline, bursts({0.6, 0.9, 1.2}, 3.0))),
              (std::vector<CueEvent>{CueGesture{Gesture::Triple, CueSound::Clap, 1.2, 0.55f}}));
}

// What the classifier was handed, sample by sample.
class HeardClassifier final : public SoundClassifier
{
public:
    QStringList labels() const override { return {}; }
    double windowSeconds() const override { return 0.5; }
    double stepSeconds() const override { return 0.125; }
    std::unique_ptr<Stream> makeStream(double) const override { return std::make_unique<Keeper>(heard); }

    std::shared_ptr<std::vector<float>> heard = std::make_shared<std::vector<float>>();

private:
    class Keeper final : public Stream
    {
    public:
        explicit Keeper(std::shared_ptr<std::vector<float>> heard) : m_heard(std::move(heard)) {}
        void analyze(const float *samples, qsizetype count, const std::function<void(const SoundVerdict &)> &) override
        {
            m_heard->insert(m_heard->end(), samples, samples + count);
        }

    private:
        std::shared_ptr<std::vector<float>> m_heard;
    };
};

// Quiet for a second, then music the computer plays (a steady tone the detector measures), with
// claps at `claps` seconds.
std::vector<float> clapsOverMusic(const std::vector<double> &claps, double seconds)
{
    std::vector<float> samples = bursts(claps, seconds);
    for (size_t i = 16000; i < samples.size(); ++i)
        samples[i] += 0.01f * float(std::sin(double(i) * 2.2));
    return samples;
}

// What the classifier was handed of `audio` by a pipeline, another app playing or not.
std::vector<float> handedToTheClassifier(const std::vector<float> &audio, bool playing)
{
    HeardClassifier classifier;
    CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, &classifier);
    pipeline.setMacIsPlaying(playing);
    run(pipeline, audio);
    return *classifier.heard;
}

// How much louder (dB) the classifier heard a stretch than the microphone took it.
double gainOver(const std::vector<float> &audio, const std::vector<float> &heard, double second, double length)
{
    double in = 0, out = 0;
    for (auto i = size_t(second * 16000); i < size_t((second + length) * 16000); ++i) {
        in += double(audio[i]) * audio[i];
        out += double(heard[i]) * heard[i];
    }
    return 10 * std::log10(out / in);
}

// While another app plays, the classifier is handed the claps whole and the music between them
// 30 dB down, so that its windows are not all music, also before the detector finds the music
// audible; with no other app playing, it hears the microphone as it was.
TEST(CuePipelineTest, WhileMusicIsHeardTheClassifierHearsTheClapsAndLittleOfTheMusic)
{
    const std::vector<float> audio = clapsOverMusic({3.0, 3.3}, 5.0);
    for (const bool playing : {false, true}) {
        const std::vector<float> heard = handedToTheClassifier(audio, playing);
        ASSERT_EQ(heard.size(), audio.size());
        const auto gainAt = [&](double second, double length) { return gainOver(audio, heard, second, length); };
        EXPECT_NEAR(gainAt(0.2, 0.5), playing ? -30 : 0, 0.1) << playing; // before the music
        EXPECT_NEAR(gainAt(3.0, 0.005), 0, 0.01) << playing; // each clap from its first sample
        EXPECT_NEAR(gainAt(3.3, 0.005), 0, 0.01) << playing;
        EXPECT_NEAR(gainAt(2.3, 0.6), playing ? -30 : 0, 0.1) << playing; // the music alone
        EXPECT_NEAR(gainAt(4.0, 0.9), playing ? -30 : 0, 0.1) << playing;
    }
}

// A clap that begins inside a frame is heard whole from its first millisecond; the music before it
// in the same frame stays down with the rest of the music, so that the classifier hears the clap
// leap from the quiet, not climb from the music (a knock's rise). Where the clap begins is found in
// what the detector measures: a chord under 3 kHz may come within 10 dB of the clap's loudest
// millisecond as the microphone took it, but not above 3 kHz.
TEST(CuePipelineTest, TheMusicBeforeAClapInItsOwnFrameStaysDown)
{
    for (const float chord : {0.0f, 0.3f}) {
        // Claps 5 ms into their frames.
        std::vector<float> audio = clapsOverMusic({3.005, 3.305}, 5.0);
        for (size_t i = 16000; i < audio.size(); ++i)
            audio[i] += chord * float(std::sin(2 * std::numbers::pi * 1000 * double(i) / 16000));
        const std::vector<float> heard = handedToTheClassifier(audio, true);
        ASSERT_EQ(heard.size(), audio.size());
        for (const double clap : {3.005, 3.305}) {
            EXPECT_NEAR(gainOver(audio, heard, clap - 0.004, 0.004), -30, 0.2) << clap << ' ' << chord;
            EXPECT_NEAR(gainOver(audio, heard, clap, 0.005), 0, 0.05) << clap << ' ' << chord;
        }
    }
}

// A sound that stands out of the music without a transient's onset (a note swelling over 100 ms
// to 30 dB above the music) is heard down with the music; only what could be a clap or a snap is
// heard in full.
TEST(CuePipelineTest, ASwellOfTheMusicIsHeardDownWithIt)
{
    std::vector<float> audio = clapsOverMusic({3.0}, 5.0);
    for (auto i = size_t(4.0 * 16000); i < size_t(4.3 * 16000); ++i) {
        const double ramp = std::min(1.0, (double(i) / 16000 - 4.0) / 0.1);
        audio[i] += 0.3f * float(ramp * std::sin(double(i) * 2.7));
    }
    const std::vector<float> heard = handedToTheClassifier(audio, true);
    ASSERT_EQ(heard.size(), audio.size());
    EXPECT_NEAR(gainOver(audio, heard, 3.0, 0.005), 0, 0.05);
    EXPECT_NEAR(gainOver(audio, heard, 4.0, 0.3), -30, 0.5);
}

// Music with loud bass, which the detector does not measure (it lies under 3 kHz): a clap is heard
// whole but without the music's bass, so that its window is the clap's; a thump that brings bass
// of its own (a drum, a knock) is heard with it, so that the classifier can still tell it from a
// clap.
TEST(CuePipelineTest, ASoundThatStandsOutIsHeardWithoutTheMusicsBassButWithItsOwn)
{
    const auto bass = [](size_t i) { return float(std::sin(2 * std::numbers::pi * 100 * double(i) / 16000)); };
    std::vector<float> audio = clapsOverMusic({3.0, 4.2}, 5.0);
    for (size_t i = 16000; i < audio.size(); ++i)
        audio[i] += 0.1f * bass(i);
    for (auto i = size_t(4.2 * 16000); i < size_t(4.26 * 16000); ++i)
        audio[i] += 0.5f * bass(i); // the thump's own
    const std::vector<float> heard = handedToTheClassifier(audio, true);
    ASSERT_EQ(heard.size(), audio.size());
    EXPECT_NEAR(gainOver(audio, heard, 3.0, 0.005), 0, 1);     // the clap
    EXPECT_LT(gainOver(audio, heard, 3.005, 0.005), -10);      // the music's bass in its frame
    for (const double frame : {3.01, 3.02, 3.03})                // ... and as the music fades back
        EXPECT_LT(gainOver(audio, heard, frame, 0.01), -10) << frame;
    EXPECT_NEAR(gainOver(audio, heard, 4.205, 0.005), 0, 0.5); // the thump's bass in its frame
}

// While the music is heard, its beat (a drum hit keeping an even series with the three before it)
// is heard down with the music: a window around a clap is not filled with drums. Claps between
// the hits are heard whole.
TEST(CuePipelineTest, TheMusicsBeatIsHeardDownWithTheMusic)
{
    std::vector<float> audio = clapsOverMusic({4.2, 4.35}, 6.0);
    for (int hit = 0; hit < 7; ++hit)
        for (size_t i = 0; i < 80; ++i)
            audio[size_t((2.5 + 0.5 * hit) * 16000) + i] += (i % 2 ? 0.3f : -0.3f) * float(80 - i) / 80;
    const std::vector<float> heard = handedToTheClassifier(audio, true);
    ASSERT_EQ(heard.size(), audio.size());
    const auto gainAt = [&](double second) { return gainOver(audio, heard, second, 0.005); };
    EXPECT_NEAR(gainAt(2.5), 0, 0.01); // the first hits are not yet a beat
    EXPECT_NEAR(gainAt(4.2), 0, 0.01);
    EXPECT_NEAR(gainAt(4.35), 0, 0.01);
    for (const double beat : {4.5, 5.0, 5.5})
        EXPECT_LT(gainAt(beat), -20) << beat;
}

// Beside each frame's level, its loudest 2.5 ms: a burst of a few milliseconds keeps its own
// level where the frame's average mixes it with the rest of the frame; steady sound measures the
// same either way.
TEST(BlockPeakMeterTest, KeepsAShortBurstsLevelAndSteadySoundsOwn)
{
    BlockPeakMeter meter(16000);
    EXPECT_EQ(meter.blockLength, 40);
    EXPECT_EQ(BlockPeakMeter(48000).blockLength, 120);
    EXPECT_EQ(BlockPeakMeter(100).blockLength, 1);
    const auto level = [&meter](const std::vector<float> &frame) {
        for (const float sample : frame)
            meter.add(sample);
        return meter.take();
    };
    std::vector<float> burst(160, 0.0f);
    for (size_t i = 40; i < 80; ++i)
        burst[i] = i % 2 ? 0.5f : -0.5f;
    EXPECT_NEAR(level(burst), -6.02f, 0.01f); // the frame's average: -12 dB
    EXPECT_FLOAT_EQ(level(std::vector<float>(160, 1.0f)), 0.0f);
    EXPECT_FLOAT_EQ(level(std::vector<float>(160, 0.0f)), -180.0f);
    // A block still filling at the frame's end counts with what it has.
    EXPECT_NEAR(level(std::vector<float>(20, 0.5f)), -6.02f, 0.01f);
}

TEST(CuePipelineTest, WithoutAClassifierEveryPatternIsRejected)
{
    CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, nullptr);
    EXPECT_EQ(withoutTransients(run(pipeline, bursts({0.6, 0.9, 1.2}, 3.0))),
              (std::vector<CueEvent>{CueRejected{u"the sound classifier hadn't caught up"_s, 3, 1.2}}));
}

TEST(CuePipelineTest, TheClassifiersWindowsReachTheGateWithTheNextBuffer)
{
    FakeSoundClassifier classifier;
    CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, &classifier);
    std::vector<float> half(8000, 0.0f);
    pipeline.process(half);
    EXPECT_TRUE(pipeline.detector.gate.windows().empty());
    pipeline.process({});
    ASSERT_EQ(pipeline.detector.gate.windows().size(), 1u);
    EXPECT_EQ(pipeline.detector.gate.windows()[0].end, 0.5);
}

} // namespace

namespace {

// Claps that hardly stand out of music the computer plays, which reaches the microphone late and
// through a room, are a gesture once what was played is given, in the pieces and deliveries the
// listener hands over, also when the played sound's deliveries come half a delivery after the
// microphone's (the echo of 50 ms comes sooner than its played sound); the music alone, with it
// given, is none.
TEST(CuePipelineTest, ClapsOverMusicTheComputerPlaysAreHeardOnceItsEchoIsTakenOut)
{
    enum class Played { NotGiven, InStep, HalfADeliveryLate };
    const std::vector<float> played = playedMusic(14.0);
    for (const double delay : {0.05, 0.4}) {
        std::vector<float> music = heardThroughTheRoom(played, delay);
        std::vector<float> withClaps = music;
        const std::vector<float> claps = bursts({10.0, 10.3}, 14.0);
        for (size_t i = 0; i < withClaps.size(); ++i)
            withClaps[i] += 0.06f * claps[i];
        for (const Played given : {Played::NotGiven, Played::InStep, Played::HalfADeliveryLate}) {
            for (const bool clapped : {false, true}) {
                FakeSoundClassifier classifier;
                classifier.script(std::vector<std::vector<SoundScore>>(200, {{u"music"_s, 0.9}, {u"clapping"_s, 0.6}}));
                CuePipeline pipeline(16000, Sensitivity::Normal, CueSound::Clap, &classifier);
                pipeline.setMacIsPlaying(true);
                if (given != Played::NotGiven)
                    pipeline.startPlayed(0);
                const size_t lateBy = given == Played::HalfADeliveryLate ? 1600 : 0;
                const std::vector<float> &heard = clapped ? withClaps : music;
                std::vector<CueEvent> events;
                size_t playedGiven = 0;
                for (size_t at = 0; at < heard.size(); at += 3200) {
                    // The played deliveries that have come by the end of this microphone delivery.
                    for (; given != Played::NotGiven && playedGiven + lateBy < at + 3200 && playedGiven < played.size();
                         playedGiven += 3200 - (playedGiven ? 0 : lateBy))
                        pipeline.hearPlayed(std::span(played).subspan(
                            playedGiven, std::min<size_t>(playedGiven ? 3200 : 3200 - lateBy, played.size() - playedGiven)));
                    for (size_t piece = at; piece < std::min(heard.size(), at + 3200); piece += 800) {
                        const auto out = pipeline.process(std::span(heard).subspan(piece, std::min<size_t>(800, heard.size() - piece)));
                        events.insert(events.end(), out.begin(), out.end());
                    }
                }
                const auto gestures = std::ranges::count_if(events, [](const CueEvent &e) { return std::holds_alternative<CueGesture>(e); });
                EXPECT_EQ(gestures, given != Played::NotGiven && clapped ? 1 : 0)
                    << "delay " << delay << ", played " << int(given) << (clapped ? ", claps" : "");
            }
        }
    }
}

} // namespace
