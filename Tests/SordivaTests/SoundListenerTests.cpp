/*
 * Runs the microphone listener on a fake sound server and a scripted classifier: audio fed to a
 * source reaches its recordings, goes to the classifier in windows and comes back as frames
 * through onFrame. The analysis has its own thread, so the tests wait with qWaitFor(), which keeps
 * Qt's event loop running meanwhile. The server's capture counts show what is being recorded at a
 * given moment, which is how starting, stopping and changing the source are checked.
 */
#include "SoundListener.h"

#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "FakeSoundClassifier.h"
#include "QtPrinters.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

class SoundListenerTest : public ::testing::Test
{
protected:
    FakeClock clock;
    // Takes the clock, so it has to be declared after it.
    FakeAudioSystem audio{clock};
    FakeSoundClassifier classifier;
    std::vector<SoundFrame> frames;
    int stops = 0;

    void SetUp() override
    {
        audio.setSnapshot(AudioSnapshot{.connected = true, .sources = {FakeAudioSystem::microphone(u"mic"_s)}});
    }
    // Sets both callbacks before the caller can start the listener, so no frame or stop is missed.
    // They write into the fixture, which outlives the listeners the tests keep as locals.
    std::unique_ptr<MicSoundListener> listener(const QString &source = u"mic"_s)
    {
        auto made = std::make_unique<MicSoundListener>(audio, classifier, source);
        made->onFrame = [this](const SoundFrame &frame) { frames.push_back(frame); };
        made->onStop = [this] { ++stops; };
        return made;
    }
    // Seconds of quiet audio into the microphone's recordings, at the 16 kHz they asked for.
    void hear(double seconds)
    {
        const std::vector<float> samples(size_t(seconds * 16000), 0.0f);
        audio.feed(u"mic"_s, samples);
    }
};

TEST_F(SoundListenerTest, FramesCarryTheScoresOfAtLeastOnePercentAndTheWindowsEnd)
{
    // One entry for each window. The limit of 0.01 is inclusive: typing at 0.01 stays, while music
    // at 0.0099 and speech at 0.005 are dropped.
    classifier.script({{{u"cough"_s, 0.9}, {u"speech"_s, 0.005}}, {{u"typing"_s, 0.01}, {u"music"_s, 0.0099}}});
    auto mic = listener();
    ASSERT_EQ(mic->start(), std::nullopt);
    // Makes 10,000 samples, enough for two windows: one ends at 0.5 s (8,000 samples), the next
    // 0.125 s later at 0.625 s.
    hear(0.625);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() == 2; }, 10000));
    EXPECT_EQ(frames[0], (SoundFrame{{{u"cough"_s, 0.9}}, 0.5}));
    EXPECT_EQ(frames[1], (SoundFrame{{{u"typing"_s, 0.01}}, 0.625}));
    EXPECT_EQ(mic->heard(), clock.now());
}

TEST_F(SoundListenerTest, StartsOnceAndStartsAgainAfterStop)
{
    auto mic = listener();
    mic->stop(); // never started: harmless
    EXPECT_EQ(mic->start(), std::nullopt);
    // Starting a running listener succeeds without opening a second recording, as the count of 1
    // shows.
    EXPECT_EQ(mic->start(), std::nullopt);
    EXPECT_EQ(audio.captureCount(u"mic"_s), 1);
    hear(0.1);
    const QDateTime heard = mic->heard();
    mic->stop();
    EXPECT_EQ(audio.captureCount(u"mic"_s), 0);
    // Moves the clock, so that audio wrongly taken after stop() would show as a later time.
    clock.advance(5);
    hear(0.1);
    EXPECT_EQ(mic->heard(), heard) << "kept from the last run, nothing new after stop";
    EXPECT_EQ(mic->start(), std::nullopt);
    EXPECT_EQ(audio.captureCount(u"mic"_s), 1);
}

TEST_F(SoundListenerTest, ErrorsSayWhyNothingListens)
{
    auto absent = listener(u"unplugged"_s);
    const auto missing = absent->start();
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->description(), u"No microphone is available."_s);

    // A source that is present but has no channels counts as no microphone.
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources.front().channels = 0; });
    EXPECT_EQ(listener()->start()->description(), u"No microphone is available."_s);

    // Restores the channel, so that the server's refusal is the only thing left to fail.
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources.front().channels = 1; });
    audio.reason = u"No sound server"_s;
    auto refused = listener();
    EXPECT_EQ(refused->start()->description(), u"Couldn't listen to that microphone (the sound server refused)."_s);
    EXPECT_FALSE(refused->isRunning());
    // A refused start must not leave the listener half started: a second call would then return no
    // error, as it does for a running one.
    EXPECT_EQ(refused->start()->kind, SordivaError::Kind::SoundServer) << "may be tried again";
}

TEST_F(SoundListenerTest, ARecordingThatEndsStopsTheListenerThenSaysSoOnce)
{
    auto mic = listener();
    ASSERT_EQ(mic->start(), std::nullopt);
    audio.endCaptures(u"mic"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stops == 1; }, 10000));
    EXPECT_FALSE(mic->isRunning());
    // Gives a second onStop, if one were queued, the chance to arrive before the count is checked
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, 1);
}

TEST_F(SoundListenerTest, ADroppedListenerGetsNoFrames)
{
    classifier.script({{{u"cough"_s, 0.9}}});
    auto mic = listener();
    ASSERT_EQ(mic->start(), std::nullopt);
    // Exactly one window, so a result may already be on its way when the listener is destroyed.
    hear(0.5);
    mic.reset();
    // Runs the event loop for a while, so that a late frame would have time to arrive.
    QTest::qWait(100);
    EXPECT_TRUE(frames.empty());
}

// The other side of a call comes out of the loudspeakers: while another app plays, the listener
// records what the default output plays, and the classifier hears the microphone without its echo.
TEST_F(SoundListenerTest, TakesTheEchoOfWhatAnotherAppPlaysOutBeforeClassifying)
{
    audio.update([](AudioSnapshot &snapshot) {
        for (const QString name : {u"speakers.monitor"_s, u"headphones.monitor"_s})
            snapshot.sources.push_back(FakeAudioSystem::monitor(name));
        snapshot.defaultSinkMonitor = u"speakers.monitor"_s;
    });
    auto mic = listener();
    // The wish is only remembered here; start() then opens the recording of the loudspeakers.
    mic->setCallIsPlaying(true); // before listening: nothing to record beside
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0);
    ASSERT_EQ(mic->start(), std::nullopt);
    EXPECT_EQ(mic->playedSource(), u"speakers.monitor"_s);

    // Noise played, heard 40 ms later at half its level; both recorded in 200 ms deliveries.
    constexpr size_t rate = 16000, delivery = 3200, delay = 640, seconds = 6;
    // A fixed seed gives the same noise on each run, so the measured reduction doesn't vary by
    // chance.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> played(seconds * rate), heard(seconds * rate, 0.0f);
    for (float &sample : played)
        sample = noise(random);
    for (size_t i = delay; i < heard.size(); ++i)
        heard[i] = 0.5f * played[i - delay];
    // As fast as the analysis thread takes it: a ring holds only seconds. The microphone's
    // samples may wait for played sound up to half a second.
    for (size_t at = 0; at < played.size(); at += delivery) {
        // What was played goes in before what the microphone heard, so the echo's source is there
        // when it is needed.
        audio.feed(u"speakers.monitor"_s, std::span<const float>(played).subspan(at, delivery));
        audio.feed(u"mic"_s, std::span<const float>(heard).subspan(at, delivery));
        // Allows for 8,000 samples held back. The first two rounds pass at once; the third, at
        // 9,600 samples fed, waits until 1,600 have been classified.
        ASSERT_TRUE(QTest::qWaitFor([&] { return classifier.heard().size() + rate / 2 >= at + delivery; }, 10000));
    }
    // Gives 80,000. The last round waited for at least 88,000 classified samples, so the indexes
    // below stay in range.
    const size_t whole = (seconds - 1) * rate;
    const std::vector<float> classified = classifier.heard();
    const auto power = [&](const std::vector<float> &samples) {
        double sum = 0;
        // Measures the fifth second only, samples 64,000 to 79,999, when the echo removal has had
        // four seconds to adapt.
        for (size_t i = whole - rate; i < whole; ++i)
            sum += double(samples[i]) * samples[i];
        return sum;
    };
    // 20 dB means that less than a hundredth of the echo's power is left.
    EXPECT_GT(10 * std::log10(power(heard) / power(classified)), 20.0) << "the echo is out";

    // A new default output moves the recording at once, without a restart of the listener.
    audio.update([](AudioSnapshot &snapshot) { snapshot.defaultSinkMonitor = u"headphones.monitor"_s; });
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0);
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 1);
    mic->setCallIsPlaying(false);
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 0);
    mic->setCallIsPlaying(true);
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 1);
    mic->stop();
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 0);
    EXPECT_TRUE(mic->playedSource().isEmpty());
}

}
