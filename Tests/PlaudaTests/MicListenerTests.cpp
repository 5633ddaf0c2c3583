/*
 * Drives the listener with a fake audio system and scripted classifier scores, so no sound server
 * or model is needed. A test changes the audio snapshot or feeds samples to a named source, then
 * reads the result from the collected events, the number of open captures per source and the
 * number of classifier streams made. Those counts reveal whether the listener opened, closed or
 * rebuilt its recordings. Results that arrive later are waited for with the event loop running,
 * while the others are checked straight after the call.
 */
#include "Claps.h"
#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "FakeSoundClassifier.h"
#include "MicListener.h"
#include "QtPrinters.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// GoogleTest builds a new fixture for each test, so captures, counts and events start from
// nothing. The order of the members matters: the audio system is built from the clock, and the
// listener from the audio system and the classifier.
class MicListenerTest : public ::testing::Test
{
protected:
    FakeClock clock;
    FakeAudioSystem audio{clock};
    FakeSoundClassifier classifier;
    MicListener listener{audio, classifier};
    std::vector<CueEvent> events;

    void SetUp() override
    {
        AudioSnapshot snapshot;
        snapshot.connected = true;
        snapshot.sources = {FakeAudioSystem::microphone(u"mic"_s), FakeAudioSystem::microphone(u"headset"_s, 1.0f, 2)};
        snapshot.defaultSource = u"mic"_s;
        audio.setSnapshot(snapshot);
        // Clapping and finger snapping score the same, so the scores cannot settle which sound a
        // gesture is named after. That leaves the tuning to decide, which the tuning tests rely
        // on.
        classifier.script(std::vector<std::vector<SoundScore>>(100, {{u"clapping"_s, 0.9}, {u"finger_snapping"_s, 0.9}}));
    }
    std::optional<QString> start(CueSound sound = CueSound::Clap)
    {
        return listener.start(Sensitivity::Normal, sound, [this](const CueEvent &event) { events.push_back(event); });
    }
    std::vector<CueGesture> gestures() const
    {
        std::vector<CueGesture> found;
        for (const CueEvent &event : events)
            if (const auto *gesture = std::get_if<CueGesture>(&event))
                found.push_back(*gesture);
        return found;
    }
    void hearDoubleClap(const QString &source)
    {
        // Two bursts 0.3 apart, at 0.6 and 0.9, are what the listener is to take for one double.
        audio.feed(source, bursts({0.6, 0.9}, 3.0));
    }
    // Keeps the event loop running while it waits and returns as soon as the condition holds. The
    // minute is an upper limit, reached only on failure.
    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 60000); }
};

TEST_F(MicListenerTest, SaysWhyItCannotListen)
{
    listener.stop(); // never started: harmless
    audio.update([](AudioSnapshot &snapshot) { snapshot.defaultSource.clear(); });
    EXPECT_EQ(start(), u"No microphone is available."_s);
    // A monitor is a listed source and can be the default, yet it carries what an output plays, so
    // it is refused with the same words as having no default.
    audio.update([](AudioSnapshot &snapshot) {
        snapshot.defaultSource = u"out.monitor"_s;
        snapshot.sources.push_back(FakeAudioSystem::monitor(u"out.monitor"_s));
    });
    EXPECT_EQ(start(), u"No microphone is available."_s);
    audio.update([](AudioSnapshot &snapshot) { snapshot.defaultSource = u"mic"_s; });
    classifier.reason = u"No classifier here."_s;
    EXPECT_EQ(start(), u"No classifier here."_s);
    // The classifier's reason is still set, so this also shows that the sound server's reason is
    // reported ahead of it.
    audio.reason = u"No sound server is running."_s;
    EXPECT_EQ(start(), u"No sound server is running."_s);
    EXPECT_FALSE(listener.isRunning());
    // None of the refused starts may leave a recording open behind it.
    EXPECT_EQ(audio.captureCount(u"mic"_s), 0);
}

TEST_F(MicListenerTest, HearsTheDefaultMicrophoneOnceAndHandsItsEventsOverInOrder)
{
    ASSERT_EQ(start(), std::nullopt);
    // Starting again while running succeeds but must not open a second capture or classifier
    // stream, which the counts of one below confirm.
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_TRUE(listener.isRunning());
    EXPECT_EQ(audio.captureCount(u"mic"_s), 1);
    EXPECT_EQ(classifier.streamsMade(), 1);
    hearDoubleClap(u"mic"_s);
    ASSERT_TRUE(waitFor([&] { return !gestures().empty(); }));
    // Two claps give two transients and then the gesture that sums them up, with nothing after it.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<CueTransient>(events[0]));
    EXPECT_TRUE(std::holds_alternative<CueTransient>(events[1]));
    EXPECT_EQ(events[2], CueEvent(CueGesture{Gesture::Double, CueSound::Clap, 0.9, 0.9f}));

    listener.stop();
    listener.stop();
    EXPECT_FALSE(listener.isRunning());
    EXPECT_EQ(audio.captureCount(u"mic"_s), 0);
}

TEST_F(MicListenerTest, ANewTuningReachesTheRunningPipeline)
{
    ASSERT_EQ(start(CueSound::Clap), std::nullopt);
    // The start asked for claps and the scores fit both sounds, so a snap in the result can come
    // only from this call.
    listener.setTuning(Sensitivity::High, CueSound::Snap);
    hearDoubleClap(u"mic"_s);
    ASSERT_TRUE(waitFor([&] { return !gestures().empty(); }));
    EXPECT_EQ(gestures()[0].sound, CueSound::Snap);
}

TEST_F(MicListenerTest, RebuildsOnANewDefaultMicrophoneOrAnEndedRecordingWithTheLastTuning)
{
    ASSERT_EQ(start(CueSound::Clap), std::nullopt);
    // The tuning now differs from the one given at the start, so a rebuild that went back to the
    // starting values would report a clap at the end.
    listener.setTuning(Sensitivity::Normal, CueSound::Snap);
    audio.update([](AudioSnapshot &snapshot) { snapshot.defaultSource = u"headset"_s; });
    ASSERT_TRUE(waitFor([&] { return audio.captureCount(u"headset"_s) == 1; }));
    EXPECT_EQ(audio.captureCount(u"mic"_s), 0);
    EXPECT_EQ(listener.source(), u"headset"_s);

    audio.endCaptures(u"headset"_s);
    // Three streams: one from the start, one from the change to the headset and one from the ended
    // recording. The capture count alone would not do, because it is one both before the recording
    // ends and after it is reopened.
    ASSERT_TRUE(waitFor([&] { return classifier.streamsMade() == 3; }));
    EXPECT_EQ(audio.captureCount(u"headset"_s), 1);
    hearDoubleClap(u"headset"_s);
    ASSERT_TRUE(waitFor([&] { return !gestures().empty(); }));
    EXPECT_EQ(gestures()[0].sound, CueSound::Snap);

    // With no microphone left the rebuild fails and the listener stays stopped.
    audio.update([](AudioSnapshot &snapshot) { snapshot.defaultSource.clear(); });
    EXPECT_TRUE(waitFor([&] { return !listener.isRunning(); }));
    EXPECT_EQ(audio.captureCount(u"headset"_s), 0);
}

} // namespace

namespace {

// What the default output plays is recorded beside the microphone only while both are wanted: the
// microphone heard and another app playing; a new default output is followed, and an output's
// recording that ends by itself leaves the microphone heard.
TEST_F(MicListenerTest, RecordsWhatTheOutputPlaysWhileAnotherAppPlays)
{
    audio.update([](AudioSnapshot &snapshot) {
        for (const QString name : {u"speakers.monitor"_s, u"headphones.monitor"_s})
            snapshot.sources.push_back(FakeAudioSystem::monitor(name));
        snapshot.defaultSink = u"speakers"_s;
        snapshot.defaultSinkMonitor = u"speakers.monitor"_s;
    });
    listener.setMacIsPlaying(true); // before listening: nothing to record beside
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0);

    // The playing state was set while stopped and must have been kept, since this start opens the
    // output's recording as well as the microphone's.
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 1);
    EXPECT_EQ(listener.playedSource(), u"speakers.monitor"_s);
    audio.feed(u"speakers.monitor"_s, std::vector<float>(3200, 0.1f));
    hearDoubleClap(u"mic"_s); // the played sound (none of it in the microphone) takes no clap away
    ASSERT_TRUE(waitFor([&] { return !gestures().empty(); }));

    audio.update([](AudioSnapshot &snapshot) {
        snapshot.defaultSink = u"headphones"_s;
        snapshot.defaultSinkMonitor = u"headphones.monitor"_s;
    });
    // Checked without waiting: the output's recording has to move within the update itself, unlike
    // the microphone's rebuild, which the test above waits for.
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0);
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 1);

    audio.endCaptures(u"headphones.monitor"_s);
    // The ended recording is not reopened by itself, although the other app still plays and the
    // output is still the default.
    ASSERT_TRUE(waitFor([&] { return audio.captureCount(u"headphones.monitor"_s) == 0; }));
    EXPECT_TRUE(listener.isRunning());
    EXPECT_EQ(audio.captureCount(u"mic"_s), 1);

    // Turning the state off and on again is what brings the recording back after it ended by
    // itself.
    listener.setMacIsPlaying(false);
    listener.setMacIsPlaying(true);
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 1);
    listener.setMacIsPlaying(false);
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 0);
    EXPECT_TRUE(listener.playedSource().isEmpty());

    // Stopping while the other app still plays must close both recordings, not just the
    // microphone's.
    listener.setMacIsPlaying(true);
    listener.stop();
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 0);
    EXPECT_EQ(audio.captureCount(u"mic"_s), 0);
}

} // namespace
