/*
 * Checks how samples become levels and which streams are open while that happens. An accumulator
 * keeps a root mean square over the samples added since the last take; the microphone and call
 * sources are started, read and stopped against a fake sound system. A test sets a snapshot,
 * starts a source, feeds frames and takes the level, while the capture counts show what the source
 * listens to.
 */
#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "LevelSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {
// A connected server whose default input and default output monitor both appear in its source
// list. Tests that skip it see start() fail.
AudioSnapshot withMicrophone()
{
    AudioSnapshot snapshot;
    snapshot.connected = true;
    snapshot.sources.push_back(FakeAudioSystem::microphone(u"mic"_s, 1.0f, 2));
    snapshot.sources.push_back(FakeAudioSystem::monitor(u"out.monitor"_s, 2));
    snapshot.defaultSource = u"mic"_s;
    snapshot.defaultSink = u"out"_s;
    snapshot.defaultSinkMonitor = u"out.monitor"_s;
    return snapshot;
}
}

TEST(LevelAccumulator, TakesTheRootMeanSquareOfAllSamplesThenStartsOver)
{
    LevelAccumulator levels;
    // With no samples added the level is 0 rather than the result of a division by zero.
    EXPECT_EQ(levels.take(), 0.0f);
    const float loud[] = {1, -1};
    const float quiet[] = {0, 0, 0, 0, 0, 0};
    levels.add(loud);
    levels.add(quiet);
    // Over all eight samples, not the mean of the two buffers' levels.
    EXPECT_FLOAT_EQ(levels.take(), std::sqrt(2.0f / 8.0f));
    EXPECT_EQ(levels.take(), 0.0f);
}

TEST(LevelAccumulator, LosesNothingToAConcurrentTake)
{
    LevelAccumulator levels;
    const std::vector<float> ones(480, 1.0f);
    std::thread server([&] {
        for (int i = 0; i < 2000; ++i)
            levels.add(ones);
    });
    double total = 0;
    for (int i = 0; i < 200; ++i)
        total += levels.take();
    // Joining first means the last take collects what was added after the loop, with no add still
    // running.
    server.join();
    total += levels.take();
    // Every take of ones is 1 (or 0 when nothing came): no torn sum or count.
    EXPECT_EQ(total, std::floor(total));
}

TEST(MicLevel, RecordsTheDefaultInputInMono)
{
    FakeClock clock;
    FakeAudioSystem audio(clock);
    audio.setSnapshot(withMicrophone());
    MicLevel mic(audio);
    ASSERT_EQ(mic.start(), std::nullopt);
    // A second start reports success without opening another capture, and the second stop below is
    // just as harmless.
    EXPECT_EQ(mic.start(), std::nullopt);
    EXPECT_EQ(audio.captureCount(u"mic"_s), 1);
    const float frames[] = {0.5f, 0.5f, 0.5f, 0.5f};
    audio.feed(u"mic"_s, frames);
    EXPECT_NEAR(mic.take(), 0.5f, 1e-6);
    mic.stop();
    mic.stop();
    EXPECT_EQ(audio.captureCount(u"mic"_s), 0);
}

TEST(MicLevel, NoMicrophoneIsAnError)
{
    FakeClock clock;
    FakeAudioSystem audio(clock);
    MicLevel mic(audio);
    EXPECT_EQ(mic.start(), u"No microphone is available."_s);
    EXPECT_EQ(mic.take(), 0.0f);
}

// Sets just the id and whether the client plays sound, the two things the call tests vary.
static AudioProcess client(quint32 id, bool hasOutput)
{
    AudioProcess process;
    process.id = id;
    process.hasOutput = hasOutput;
    return process;
}

TEST(CallLevel, HearsOnlyWhatTheAppPlaysInStereo)
{
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioSnapshot snapshot = withMicrophone();
    snapshot.processes = {client(7, false), client(8, true), client(9, true)};
    audio.setSnapshot(snapshot);
    CallLevel call(audio, {7, 8});
    ASSERT_EQ(call.start(), std::nullopt);
    // Client 7 plays nothing yet but is captured beside client 8: once one of the listed clients
    // has output, the default output is left alone.
    EXPECT_EQ(audio.playbackCaptureCount(7), 1);
    EXPECT_EQ(audio.playbackCaptureCount(8), 1);
    EXPECT_EQ(audio.captureCount({}), 0);
    const float music[] = {1, 1, 1, 1};
    // Neither the default output nor client 9, which is not among the given ids, may add to the
    // level.
    audio.feed({}, music);
    audio.feedPlayback(9, music);
    EXPECT_EQ(call.take(), 0.0f);
    // Each frame has 1 on one channel and 0 on the other. The mean square over both is 0.5, giving
    // about 0.707; mixing to mono first would give 0.5 instead.
    const float voice[] = {1, 0, 1, 0};
    audio.feedPlayback(8, voice);
    EXPECT_NEAR(call.take(), std::sqrt(0.5f), 1e-6);
    call.stop();
    call.stop();
    EXPECT_EQ(audio.playbackCaptureCount(8), 0);
}

TEST(CallLevel, HearsTheDefaultOutputUntilTheAppPlays)
{
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioSnapshot snapshot = withMicrophone();
    snapshot.processes = {client(7, false)};
    audio.setSnapshot(snapshot);
    CallLevel call(audio, {7});
    ASSERT_EQ(call.start(), std::nullopt);
    EXPECT_EQ(audio.captureCount({}), 1);
    const float frames[] = {1, 0, 1, 0};
    audio.feed({}, frames);
    EXPECT_NEAR(call.take(), std::sqrt(0.5f), 1e-6);

    // The source is already running and moves by itself from the default output to the app's own
    // sound. Sound fed to the default output afterwards no longer counts.
    audio.update([](AudioSnapshot &now) { now.processes[0].hasOutput = true; });
    EXPECT_EQ(audio.captureCount({}), 0);
    EXPECT_EQ(audio.playbackCaptureCount(7), 1);
    audio.feed({}, frames);
    EXPECT_EQ(call.take(), 0.0f);
    // It stays with the app's own sound once it has it.
    audio.update([](AudioSnapshot &now) { now.processes[0].hasOutput = false; });
    EXPECT_EQ(audio.playbackCaptureCount(7), 1);
    call.stop();
    EXPECT_EQ(audio.playbackCaptureCount(7), 0);
    // After stop() a client that begins to play must not open a capture again.
    audio.update([](AudioSnapshot &now) { now.processes[0].hasOutput = true; });
    EXPECT_EQ(audio.playbackCaptureCount(7), 0);

    // Without any clients to follow, starting is no error and opens nothing, not even the default
    // output.
    CallLevel nobody(audio, {});
    EXPECT_EQ(nobody.start(), std::nullopt);
    EXPECT_EQ(audio.captureCount({}) + audio.playbackCaptureCount(7), 0);
}

TEST(CallLevel, NoServerIsASoundServerError)
{
    FakeClock clock;
    FakeAudioSystem audio(clock);
    CallLevel call(audio, {7});
    EXPECT_EQ(call.start(), u"Couldn't listen (sound server error)."_s);
}
