/*
 * Checks, against a fake sound server with one two-channel microphone, how mute states are read,
 * written and turned to and from JSON. The fixture's helper starts a write, then lets the server
 * answer, so a test that writes also proves that no result arrives before write() returns. Reading
 * the state back afterwards shows which controls changed and which kept their value.
 */
#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "MuteState.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class AudioSystemMuterTest : public ::testing::Test
{
protected:
    AudioSystemMuterTest()
    {
        AudioSnapshot snapshot;
        snapshot.sources = {FakeAudioSystem::microphone(u"stereo"_s, 0.5f, 2)};
        audio.setSnapshot(snapshot);
    }
    // Answers come later, from the server and from the muter itself.
    std::optional<bool> written(const MicState &state, const QString &uid)
    {
        std::optional<bool> answer;
        muter.write(state, uid, [&](bool ok) { answer = ok; });
        EXPECT_FALSE(answer) << "answered inside write()";
        audio.answerWrites();
        // An empty state sends the server no write to answer, so its result can come only through
        // the event loop.
        QCoreApplication::processEvents();
        return answer;
    }

    FakeClock clock;
    // Declaration order matters: the server is built on the clock and the muter on the server.
    FakeAudioSystem audio{clock};
    AudioSystemMuter muter{audio};
};

TEST_F(AudioSystemMuterTest, ReadsTheSwitchAndOneElementPerChannel)
{
    EXPECT_EQ(muter.read(u"stereo"_s), (MicState{false, {{1, 0.5f}, {2, 0.5f}}}));
    EXPECT_FALSE(muter.read(u"gone"_s));
}

TEST_F(AudioSystemMuterTest, WritesOnlyWhatTheStateNames)
{
    EXPECT_EQ(written({true, {}}, u"stereo"_s), true);
    EXPECT_EQ(muter.read(u"stereo"_s), (MicState{true, {{1, 0.5f}, {2, 0.5f}}}));
    EXPECT_EQ(written({std::nullopt, {{2, 0.f}}}, u"stereo"_s), true);
    EXPECT_EQ(muter.read(u"stereo"_s), (MicState{true, {{1, 0.5f}, {2, 0.f}}}));
    // Element 0 sets both channels here: 0.25 replaces 0.5 on channel 1 and 0 on channel 2.
    EXPECT_EQ(written({std::nullopt, {{0, 0.25f}}}, u"stereo"_s), true);
    EXPECT_EQ(muter.read(u"stereo"_s), (MicState{true, {{1, 0.25f}, {2, 0.25f}}}));
    const size_t before = audio.writes.size();
    EXPECT_EQ(written({}, u"stereo"_s), true);
    EXPECT_EQ(audio.writes.size(), before);
}

TEST_F(AudioSystemMuterTest, FailsForAMissingDeviceOrChannel)
{
    EXPECT_EQ(written({true, {}}, u"gone"_s), false);
    // Even a state that names nothing to write needs the device to exist.
    EXPECT_EQ(written({}, u"gone"_s), false);
    EXPECT_EQ(written({true, {{3, 0.f}}}, u"stereo"_s), false);
    EXPECT_EQ(muter.read(u"stereo"_s)->mute, true) << "the controls it has are still written";
    audio.failing.insert(u"stereo"_s);
    EXPECT_EQ(written({true, {}}, u"stereo"_s), false);
}

TEST(MicState, JsonLeavesOutAnAbsentSwitchAndKeepsChannelOrder)
{
    const MicState state{std::nullopt, {{2, 0.75f}, {1, 0.5f}}};
    const QJsonObject json = state.toJson();
    EXPECT_FALSE(json.contains(u"mute"_s));
    EXPECT_EQ(MicState::fromJson(json), state);
    EXPECT_EQ(MicState::fromJson(MicState{true, {}}.toJson()), (MicState{true, {}}));
    // The state without volumes read back above, so a missing volumes key is refused while an
    // empty list is not.
    EXPECT_FALSE(MicState::fromJson(QJsonObject{{u"mute"_s, true}}));
    EXPECT_FALSE(MicState::fromJson(QJsonObject{{u"volumes"_s, QJsonArray{QJsonObject{{u"element"_s, -1}, {u"volume"_s, 1}}}}}));
}

}
