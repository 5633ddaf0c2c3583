/*
 * Checks the path of recorded sound from a fake audio system through MicAnalysis back to the
 * test's thread. Sound fed to the fake reaches the analyser in pieces, and its results return
 * through toGui, so the tests must let the event loop run before they look at them.
 */
#include "MicAnalysis.h"

#include "FakeAudioSystem.h"
#include "FakeClock.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace {

class MicAnalysisTest : public ::testing::Test
{
protected:
    std::vector<std::vector<float>> pieces; // what the analyser reported, on this thread
    int ends = 0; // recordings told as ended by themselves
    // Declared before audio, which is built with a reference to it: members are initialised in the
    // order of their declaration.
    FakeClock clock;
    FakeAudioSystem audio{clock};

    void SetUp() override
    {
        audio.setSnapshot(AudioSnapshot{.connected = true, .sources = {FakeAudioSystem::microphone(u"mic"_s)}});
    }
    // Reports every piece it is handed, as it was handed.
    bool start(MicAnalysis &mic, int pieceFrames = 800)
    {
        return mic.start({u"mic"_s, 16000, 3200, pieceFrames},
                         [this](std::span<const float> piece, const MicAnalysis::ToGui &toGui) {
                             // The samples are copied into the closure because a span does not own
                             // them and the closure outlives the analyser's call.
                             toGui([this, piece = std::vector<float>(piece.begin(), piece.end())] { pieces.push_back(piece); });
                         },
                         [this] { ++ends; });
    }
    size_t heardSamples() const
    {
        return std::accumulate(pieces.begin(), pieces.end(), size_t(0), [](size_t sum, const auto &piece) { return sum + piece.size(); });
    }
};

TEST_F(MicAnalysisTest, HandsTheRecordingOverInOrderInPiecesOfAtMostTheToolsSize)
{
    MicAnalysis mic(audio);
    ASSERT_TRUE(start(mic));
    // A second start() succeeds without opening another capture, as the count of 1 shows.
    ASSERT_TRUE(start(mic)) << "already running";
    EXPECT_EQ(audio.captureCount(u"mic"_s), 1);
    std::vector<float> sound(3200 * 3);
    // Each sample has its own value, so a lost, repeated or misplaced piece shows up in the final
    // comparison.
    std::iota(sound.begin(), sound.end(), 0.0f);
    for (size_t at = 0; at < sound.size(); at += 3200)
        audio.feed(u"mic"_s, std::span(sound).subspan(at, 3200));
    // Waiting this way keeps the event loop running, without which the handed-over closures would
    // not arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heardSamples() == sound.size(); }, 60000));
    std::vector<float> heard;
    for (const std::vector<float> &piece : pieces) {
        EXPECT_LE(piece.size(), 800u);
        heard.insert(heard.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(heard, sound);
    EXPECT_EQ(mic.heard(), clock.now());
}

TEST_F(MicAnalysisTest, AnEndedRecordingIsToldOnceWhileRunningAndNothingReachesADroppedOwner)
{
    auto mic = std::make_unique<MicAnalysis>(audio);
    ASSERT_TRUE(start(*mic));
    audio.endCaptures(u"mic"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 60000));

    // Stopped before the end is picked up: nothing to tell.
    mic->stop();
    ASSERT_TRUE(start(*mic));
    // The end is already signalled when stop() is called, so processing the events must not raise
    // the count to 2.
    audio.endCaptures(u"mic"_s);
    mic->stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1);

    ASSERT_TRUE(start(*mic, 0));
    audio.feed(u"mic"_s, std::vector<float>(3200, 0.5f));
    // Destroys the owner right after sound was fed. The wait that follows gives a late closure the
    // chance to arrive, which would fill pieces.
    mic.reset();
    QTest::qWait(100);
    EXPECT_TRUE(pieces.empty());
}

TEST_F(MicAnalysisTest, ARefusedRecordingLeavesNothingRunning)
{
    MicAnalysis mic(audio);
    // With a reason set, the fake refuses the capture. start() must then leave the same state as
    // before: not running, and no time at which sound was heard.
    audio.reason = u"No sound server"_s;
    EXPECT_FALSE(start(mic));
    EXPECT_FALSE(mic.isRunning());
    EXPECT_FALSE(mic.heard().isValid());
}

}
