/*
 * Drives a PlayedRecording against a fake audio system and checks when the default output's
 * monitor is captured and what a reader passes on. In the usual path a test opens a reader, calls
 * follow(true), plays samples into the fake monitor and lets reader.feed() hand what has gathered
 * to Target, whose log is then compared. Order matters: a follow(true) made before open() captures
 * nothing and has to be repeated, and the tests also repeat it after a change of output or an
 * ended capture.
 */
#include "PlayedRecording.h"

#include "FakeAudioSystem.h"
#include "FakeClock.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a reader handed over: "start 0.3" for each placing, "heard N" for each piece.
struct Target
{
    std::vector<std::string> log;
    // The text is cut, not rounded: 0.3 becomes "0.300000" and then "0.3", and 0.39 would log the
    // same.
    void startPlayed(double seconds) { log.push_back("start " + std::to_string(seconds).substr(0, 3)); }
    void hearPlayed(std::span<const float> played) { log.push_back("heard " + std::to_string(played.size())); }
    // Emptying the log while returning it lets each expectation see just what came since the last
    // take().
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

class PlayedRecordingTest : public ::testing::Test
{
protected:
    // Declaration order counts: audio is built from clock and played from audio, so each must
    // exist before the next.
    FakeClock clock;
    FakeAudioSystem audio{clock};
    PlayedRecording played{audio, 16000};
    Target target;

    void SetUp() override
    {
        audio.setSnapshot(AudioSnapshot{.connected = true, .defaultSinkMonitor = u"speakers.monitor"_s});
        audio.update([](AudioSnapshot &snapshot) {
            for (const QString name : {u"speakers.monitor"_s, u"headphones.monitor"_s})
                snapshot.sources.push_back(FakeAudioSystem::monitor(name));
        });
    }
    void play(const QString &monitor = u"speakers.monitor"_s, size_t frames = 3200)
    {
        audio.feed(monitor, std::vector<float>(frames, 0.1f));
    }
};

TEST_F(PlayedRecordingTest, RecordsOnlyWhileWantedWithAReaderOpen)
{
    played.follow(true);
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0) << "no reader to give it to";
    PlayedRecording::Reader reader = played.open();
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0) << "not until asked again";
    played.follow(true);
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 1);
    EXPECT_EQ(played.source(), u"speakers.monitor"_s);
    played.follow(false);
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0);
    EXPECT_TRUE(played.source().isEmpty());
    played.follow(true);
    // Leaves 3200 samples waiting, so that close() has something to discard.
    play();
    played.close();
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0);
    reader.feed(target, false);
    EXPECT_TRUE(target.take().empty()) << "a closed reader gets nothing, not even what it had not taken";
}

// The monitor's first delivery may come several microphone pieces after its recording began: its
// samples are still placed ahead of the piece they come before.
TEST_F(PlayedRecordingTest, TheFirstSamplesOfEachRecordingArePlacedAhead)
{
    PlayedRecording::Reader reader = played.open();
    played.follow(true);
    reader.feed(target, false);
    reader.feed(target, false);
    EXPECT_TRUE(target.take().empty());
    play();
    reader.feed(target, false);
    EXPECT_EQ(target.take(), (std::vector<std::string>{"start 0.3", "heard 3200"}));
    play();
    reader.feed(target, false);
    EXPECT_EQ(target.take(), (std::vector<std::string>{"heard 3200"}));

    // The target forgot what was played.
    reader.feed(target, true);
    // The log was not taken after the feed with true, so the next expectation also shows that this
    // feed, with nothing waiting, logged nothing.
    play();
    reader.feed(target, false);
    EXPECT_EQ(target.take(), (std::vector<std::string>{"start 0.3", "heard 3200"}));

    // A new default output: a recording of its own, none of the old one's sound.
    play();
    audio.update([](AudioSnapshot &snapshot) { snapshot.defaultSinkMonitor = u"headphones.monitor"_s; });
    played.follow(true);
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0);
    EXPECT_EQ(audio.captureCount(u"headphones.monitor"_s), 1);
    // Half the usual length, so a leftover of 3200 from the speakers would show. The piece is
    // still placed at 0.3, whatever its length.
    play(u"headphones.monitor"_s, 1600);
    reader.feed(target, false);
    EXPECT_EQ(target.take(), (std::vector<std::string>{"start 0.3", "heard 1600"}));
}

TEST_F(PlayedRecordingTest, ARecordingThatEndsByItselfIsTriedAgainOnTheNextChange)
{
    PlayedRecording::Reader reader = played.open();
    played.follow(true);
    audio.endCaptures(u"speakers.monitor"_s);
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 0);
    // No capture is open to receive these samples, so the 3200 heard at the end come from the
    // later play() alone.
    play();
    reader.feed(target, false);
    EXPECT_TRUE(target.take().empty());
    played.follow(true);
    EXPECT_EQ(audio.captureCount(u"speakers.monitor"_s), 1);
    play();
    reader.feed(target, false);
    EXPECT_EQ(target.take(), (std::vector<std::string>{"start 0.3", "heard 3200"}));
}

}
