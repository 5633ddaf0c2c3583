/*
 * Runs PlaudaMicMuter over a fake sound server and a fake settings store and checks both sides of
 * each step: what the device shows, and what is kept under the key SavedMicState. A toggle,
 * restore or release queues a write on the fake server, and its answer counts as delivered only
 * after settle has answered the writes and run the event loop. Tests about a record from an
 * earlier run put it in the store and set the device's state before they build the muter. The
 * tables then go through changes made by hand, leftover records and the stored shapes that are
 * accepted. The tests at the end check which other programs count as microphone users and what
 * name is shown for them.
 */
#include "PlaudaMicMuter.h"

#include "IgnoredAudioUsers.h"
#include "MicUsers.h"

#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "FakeSettingsStore.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString mic = u"alsa_input.usb-mic"_s;
const QString other = u"alsa_input.pci-builtin"_s;
// The answer "nothing could be done", told apart from no answer at all.
const std::optional<std::optional<bool>> refused{std::in_place};

// The muter over a sound server with two microphones, the first the default.
class MicMuterTest : public ::testing::Test
{
protected:
    MicMuterTest()
    {
        AudioSnapshot snapshot;
        snapshot.connected = true;
        // The tests change devices by position: index 0 is mic and index 1 is other. Another order
        // here would make them mute or unplug the wrong one.
        snapshot.sources = {FakeAudioSystem::microphone(mic, 0.8f, 2), FakeAudioSystem::microphone(other, 0.5f)};
        snapshot.defaultSource = mic;
        audio.setSnapshot(snapshot);
    }

    // The answer of one toggle, once the server has answered its writes.
    std::optional<std::optional<bool>> toggle(PlaudaMicMuter &muter)
    {
        // The outer optional stays empty until the callback runs, so a toggle that never answers
        // fails against refused as well as against true or false. Inside it, true means the
        // microphone is now muted, false that it is now on.
        std::optional<std::optional<bool>> result;
        muter.toggle([&](std::optional<bool> answer) { result = answer; });
        // The callback writes into a local by reference, so the answer has to be delivered before
        // this function returns.
        settle();
        return result;
    }
    std::optional<bool> restore(PlaudaMicMuter &muter)
    {
        // Empty means no answer came, which differs from false, the answer of a restore that
        // failed.
        std::optional<bool> result;
        muter.restore([&](bool ok) { result = ok; });
        settle();
        return result;
    }
    void settle()
    {
        // The writes are answered first and the event loop runs second. The other way round,
        // whatever the answers post would still be waiting when the test looks at the result.
        audio.answerWrites();
        QCoreApplication::processEvents();
    }
    // The name must belong to a source in the current snapshot, because the result of the lookup
    // is dereferenced unchecked. The test that unplugs the microphone therefore looks at the
    // writes and the store instead.
    const AudioSource &source(const QString &name) const { return *audio.snapshot().source(name); }

    // Declaration order matters: audio is built on clock and control on audio. The muter is not a
    // member, so each test can prepare the store and the devices before it is constructed.
    FakeClock clock;
    FakeAudioSystem audio{clock};
    AudioDeviceControl control{audio};
    FakeSettingsStore store;
};

TEST_F(MicMuterTest, MutesTheDefaultInputAndGivesItBack)
{
    PlaudaMicMuter muter(control, store);
    EXPECT_EQ(toggle(muter), std::optional<bool>(true));
    EXPECT_TRUE(source(mic).mute);
    EXPECT_FALSE(source(other).mute);
    // The record holds the state to give back, not the one just set: mute is false here while the
    // device is muted.
    EXPECT_EQ(store.value(u"SavedMicState"_s).toObject(), (QJsonObject{{u"deviceUID"_s, mic}, {u"mute"_s, false}}));

    EXPECT_EQ(toggle(muter), std::optional<bool>(false));
    EXPECT_FALSE(source(mic).mute);
    EXPECT_FALSE(store.contains(u"SavedMicState"_s));
    EXPECT_FALSE(muter.saved());
}

TEST_F(MicMuterTest, TheRecordIsStoredBeforeTheMuteIsAsked)
{
    PlaudaMicMuter muter(control, store);
    // No settle follows, so the write is queued but not yet answered. That is the moment in which
    // a record stored only on the answer would still be missing.
    muter.toggle([](std::optional<bool>) {});
    // The write is on its way; a crash now must still leave a record to give back.
    ASSERT_EQ(audio.writes.size(), 1u);
    EXPECT_TRUE(store.contains(u"SavedMicState"_s));
}

TEST_F(MicMuterTest, AMuteTheServerRefusesLeavesNoRecord)
{
    audio.failing.insert(mic);
    PlaudaMicMuter muter(control, store);
    // The record is stored before the server answers, so a refusal has to take it out again, from
    // memory and from the store. Otherwise the next toggle would give back a mute that was never
    // made.
    EXPECT_EQ(toggle(muter), refused);
    EXPECT_FALSE(muter.saved());
    EXPECT_FALSE(store.contains(u"SavedMicState"_s));
}

TEST_F(MicMuterTest, AMicMutedBySomeoneElseIsSwitchedOnWithoutARecord)
{
    // The device is muted with no record in the store, so the toggle has no earlier state to keep.
    // It switches the microphone on and answers false.
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources[0].mute = true; });
    PlaudaMicMuter muter(control, store);
    EXPECT_EQ(toggle(muter), std::optional<bool>(false));
    EXPECT_FALSE(source(mic).mute);
    EXPECT_FALSE(store.contains(u"SavedMicState"_s));
}

TEST_F(MicMuterTest, ANewDefaultWhileMutedIsLeftAloneAndTheRecordedOneGivenBack)
{
    PlaudaMicMuter muter(control, store);
    ASSERT_EQ(toggle(muter), std::optional<bool>(true));
    audio.update([](AudioSnapshot &snapshot) {
        snapshot.defaultSource = other;
        snapshot.sources[1].mute = true;
    });
    // With a record held, the toggle goes by the recorded device and not by the current default.
    // So mic is opened, while other keeps the mute it got from elsewhere even though it is the
    // default now.
    EXPECT_EQ(toggle(muter), std::optional<bool>(false));
    EXPECT_FALSE(source(mic).mute);
    EXPECT_TRUE(source(other).mute);
}

TEST_F(MicMuterTest, AnUnpluggedMicHasNothingToGiveBack)
{
    PlaudaMicMuter muter(control, store);
    ASSERT_EQ(toggle(muter), std::optional<bool>(true));
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources.erase(snapshot.sources.begin()); });
    // The list of writes keeps the answered ones, so the mute from the toggle is still in it.
    // Comparing with the count taken here shows that the restore added none.
    const size_t writes = audio.writes.size();
    // A recorded device that is gone counts as success: there is nothing left to undo, and the
    // record is dropped.
    EXPECT_EQ(restore(muter), std::optional<bool>(true));
    EXPECT_EQ(audio.writes.size(), writes);
    EXPECT_FALSE(store.contains(u"SavedMicState"_s));
}

TEST_F(MicMuterTest, AFailedRestoreDropsTheRecordAndIsNotRetried)
{
    PlaudaMicMuter muter(control, store);
    ASSERT_EQ(toggle(muter), std::optional<bool>(true));
    audio.failing.insert(mic);
    EXPECT_EQ(restore(muter), std::optional<bool>(false));
    EXPECT_FALSE(muter.saved());
    // This true does not mean that the write worked at the second attempt, since mic is still in
    // the failing set. With the record gone there is nothing to give back, and that answers true.
    EXPECT_EQ(restore(muter), std::optional<bool>(true));
}

TEST_F(MicMuterTest, NoDefaultInputOrOnlyAMonitorCannotBeMuted)
{
    PlaudaMicMuter muter(control, store);
    // The muter already exists when the default is cleared, so each toggle has to judge the
    // devices as they are at that moment, not as they were at construction.
    audio.update([](AudioSnapshot &snapshot) { snapshot.defaultSource.clear(); });
    EXPECT_EQ(toggle(muter), refused);
    audio.update([](AudioSnapshot &snapshot) {
        snapshot.sources[0].isMonitor = true;
        snapshot.defaultSource = mic;
    });
    EXPECT_EQ(toggle(muter), refused);
    EXPECT_TRUE(audio.writes.empty());
}

TEST_F(MicMuterTest, ARecordOfVolumesIsWrittenBackChannelByChannel)
{
    // The keys of volumes are channel numbers counted from 1, while the device's list counts from
    // 0: "1" gives 0.25 to index 0 and "2" gives 0.75 to index 1. Both values are exact as float,
    // so the comparison below needs no tolerance.
    store.setValue(u"SavedMicState"_s,
                   QJsonObject{{u"deviceUID"_s, mic}, {u"volumes"_s, QJsonObject{{u"1"_s, 0.25}, {u"2"_s, 0.75}}}});
    // Both channels have to be silent before the muter is built. A device that can be heard would
    // count as unmuted by the user, and the record would be dropped at the start.
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources[0].volumes = {0.0f, 0.0f}; });
    PlaudaMicMuter muter(control, store);
    ASSERT_TRUE(muter.saved());
    EXPECT_EQ(toggle(muter), std::optional<bool>(false));
    EXPECT_EQ(source(mic).volumes, (std::vector<float>{0.25f, 0.75f}));
}

// The user's own mute wins. What the device shows while a run holds a record, in turn, and what
// the muter then does: a change that undoes the mute drops the record at once, and no write of
// ours follows, not even when the user mutes again.
struct WatchedCase
{
    const char *name;
    std::vector<bool> shown; // the mute switch as the user sets it, after our mute
    bool held;               // the record is still held after those changes
    bool mutedAfterQuit;
};

class WatchedMute : public MicMuterTest, public ::testing::WithParamInterface<WatchedCase> {};

TEST_P(WatchedMute, HandsTheDeviceToTheUserAtTheirFirstChange)
{
    const WatchedCase &row = GetParam();
    PlaudaMicMuter muter(control, store);
    ASSERT_EQ(toggle(muter), std::optional<bool>(true));
    // Each change is an update of its own, so the muter sees the states in between. For {false,
    // true} it sees the microphone open once, which ends its claim; applying only the last state
    // would look like no change at all.
    for (const bool mute : row.shown)
        audio.update([mute](AudioSnapshot &snapshot) { snapshot.sources[0].mute = mute; });
    EXPECT_EQ(muter.saved().has_value(), row.held);
    EXPECT_EQ(store.contains(u"SavedMicState"_s), row.held);
    const size_t writes = audio.writes.size();
    std::optional<bool> released;
    muter.release([&](bool ok) { released = ok; });
    settle();
    EXPECT_EQ(released, std::optional<bool>(true));
    // Releasing costs exactly one write when the record is still held and none otherwise. In
    // hand_unmute_then_mute the count stays the same and the microphone stays muted, yet release
    // still answers true.
    EXPECT_EQ(audio.writes.size(), writes + (row.held ? 1 : 0));
    EXPECT_EQ(source(mic).mute, row.mutedAfterQuit);
    EXPECT_FALSE(store.contains(u"SavedMicState"_s));
}

// Before the release the device is muted in both the first and the third row. Only the way it got
// there differs, and that decides whether the mute is given back.
INSTANTIATE_TEST_SUITE_P(Cases, WatchedMute,
                         ::testing::Values(WatchedCase{"no_change", {}, true, false},
                                           WatchedCase{"hand_unmute", {false}, false, false},
                                           WatchedCase{"hand_unmute_then_mute", {false, true}, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A record left by a run that ended without giving it back, and what the user did with the
// device before this run started. A device that no longer shows the mute drops the record at
// once, so the next mute gesture mutes; one that still shows it may have been muted again by
// hand, which nothing tells from the old mute: it is shown as ours and given back only when the
// user asks, never at quit.
struct LeftoverCase
{
    const char *name;
    bool shownAtStart;
    bool held;
};

class LeftoverMute : public MicMuterTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverMute, IsTheUsersToGiveBack)
{
    const LeftoverCase &row = GetParam();
    store.setValue(u"SavedMicState"_s, QJsonObject{{u"deviceUID"_s, mic}, {u"mute"_s, false}});
    // This has to come before the muter is built, since the row describes what a new run finds and
    // not a change made while it watches.
    audio.update([&](AudioSnapshot &snapshot) { snapshot.sources[0].mute = row.shownAtStart; });
    PlaudaMicMuter muter(control, store);
    EXPECT_EQ(muter.saved().has_value(), row.held);
    // A held record counts as inherited because it came from the store and not from a toggle of
    // this muter. That sets this case apart from WatchedMute, where releasing an untouched mute
    // writes to the device.
    EXPECT_EQ(muter.inherited(), row.held);
    EXPECT_EQ(store.contains(u"SavedMicState"_s), row.held);

    std::optional<bool> released;
    muter.release([&](bool ok) { released = ok; });
    settle();
    EXPECT_EQ(released, std::optional<bool>(true));
    // No toggle has run yet, so the list must be entirely empty: neither loading the record nor
    // releasing it may touch the device.
    EXPECT_TRUE(audio.writes.empty());
    EXPECT_EQ(source(mic).mute, row.shownAtStart);
    // A held record outlives the release, so the user can still ask for the microphone in a later
    // run.
    EXPECT_EQ(muter.saved().has_value(), row.held);

    // The next mute gesture: gives back a held mute, mutes a device the user had unmuted.
    EXPECT_EQ(toggle(muter), std::optional<bool>(!row.held));
    EXPECT_EQ(source(mic).mute, !row.held);
}

// The rows no_change and hand_unmute_then_mute have equal values because a new run finds the same
// muted device in both. They are listed apart to show that both histories must end alike.
INSTANTIATE_TEST_SUITE_P(Cases, LeftoverMute,
                         ::testing::Values(LeftoverCase{"no_change", true, true}, LeftoverCase{"hand_unmute", false, false},
                                           LeftoverCase{"hand_unmute_then_mute", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MicMuterTest, ARecordWaitsForItsDeviceAndIsDroppedWhenItComesBackUnmuted)
{
    // No source of this name is in the snapshot, so the muter cannot tell whether the mute still
    // stands and has to keep the record.
    store.setValue(u"SavedMicState"_s, QJsonObject{{u"deviceUID"_s, u"usb-headset"_s}, {u"mute"_s, false}});
    PlaudaMicMuter muter(control, store);
    EXPECT_TRUE(muter.saved());
    // The headset arrives unmuted, and its arrival alone ends the record, without any toggle or
    // release.
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources.push_back(FakeAudioSystem::microphone(u"usb-headset"_s)); });
    EXPECT_FALSE(muter.saved());
    EXPECT_FALSE(store.contains(u"SavedMicState"_s));
}

TEST_F(MicMuterTest, AVolumeRecordIsDroppedWhenTheUserRaisesAChannel)
{
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources[0].volumes = {0.0f, 0.0f}; });
    store.setValue(u"SavedMicState"_s,
                   QJsonObject{{u"deviceUID"_s, mic}, {u"volumes"_s, QJsonObject{{u"1"_s, 0.25}, {u"2"_s, 0.75}}}});
    PlaudaMicMuter muter(control, store);
    ASSERT_TRUE(muter.saved());
    // A channel need not be exactly 0 to count as silent: 0.001 still does, while 0.3 below does
    // not. One audible channel is enough to drop the record, even with the other at 0.
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources[0].volumes = {0.001f, 0.0f}; });
    EXPECT_TRUE(muter.saved()) << "0.001 is still silent";
    audio.update([](AudioSnapshot &snapshot) { snapshot.sources[0].volumes = {0.0f, 0.3f}; });
    EXPECT_FALSE(muter.saved());
}

struct StoredCase
{
    const char *name;
    QJsonValue stored;
    std::optional<SavedMicState> expected;
};
class SavedMicStateTable : public ::testing::TestWithParam<StoredCase> {};

TEST_P(SavedMicStateTable, ReadsOnlyRecordsOfItsShape)
{
    FakeSettingsStore store;
    // This is the one write that the last check of this test counts. The fake sound server gets no
    // snapshot here, so no device can cause the record to be dropped and only its shape decides.
    store.setValue(u"SavedMicState"_s, GetParam().stored);
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioDeviceControl control(audio);
    PlaudaMicMuter muter(control, store);
    EXPECT_EQ(muter.saved(), GetParam().expected);
    // Loading never writes the key back.
    EXPECT_EQ(store.writes(), 1);
}

// Text that holds a JSON object is read like the object itself. A volume key has to be a number:
// "3" becomes channel 3, while "x" makes the whole record unreadable. A record of volumes leaves
// the mute value empty, which is not the same as false.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedMicStateTable,
    ::testing::Values(
        StoredCase{"mute", QJsonObject{{u"deviceUID"_s, u"m"_s}, {u"mute"_s, false}}, SavedMicState{u"m"_s, false, {}}},
        StoredCase{"volumes", QJsonObject{{u"deviceUID"_s, u"m"_s}, {u"volumes"_s, QJsonObject{{u"3"_s, 0.5}}}},
                   SavedMicState{u"m"_s, {}, AudioDeviceControl::Volumes{{3, 0.5f}}}},
        StoredCase{"json_text", u"{\"deviceUID\":\"m\",\"mute\":false}"_s, SavedMicState{u"m"_s, false, {}}},
        StoredCase{"no_uid", QJsonObject{{u"mute"_s, false}}, std::nullopt},
        StoredCase{"mute_not_boolean", QJsonObject{{u"deviceUID"_s, u"m"_s}, {u"mute"_s, u"no"_s}}, std::nullopt},
        StoredCase{"element_not_number", QJsonObject{{u"deviceUID"_s, u"m"_s}, {u"volumes"_s, QJsonObject{{u"x"_s, 0.5}}}},
                   std::nullopt},
        StoredCase{"number", 3, std::nullopt}, StoredCase{"garbage_text", u"not json"_s, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The display name stays empty; a test that needs one sets it on the result.
AudioProcess process(qint64 pid, const QString &bundleID, bool input, bool output, const QString &binary = {})
{
    AudioProcess result;
    result.pid = pid;
    result.bundleID = bundleID;
    result.binary = binary;
    result.isRunningInput = input;
    result.isRunningOutput = output;
    return result;
}

TEST(MicUsersTest, OurselvesTheSuiteSpeechServicesAndMixersNeverCount)
{
    const std::vector<AudioProcess> processes = {
        process(10, u"org.mozilla.firefox"_s, false, true), process(42, u"us.zoom.Zoom"_s, true, false),
        process(11, u"org.quillo.sordiva"_s, true, true),   process(12, u"com.apple.siri.x"_s, true, true),
        process(13, {}, true, true, u"pavucontrol"_s),
    };
    // The second argument is the pid to leave out. Without 42 the programs still recording are 11,
    // 12 and 13, and none of them counts; firefox only plays.
    EXPECT_FALSE(MicUsers::other(processes, 42));
    EXPECT_EQ(MicUsers::other(processes, 1)->pid, 42);
    EXPECT_TRUE(anotherIsPlaying(processes, 42));
    // With 10 left out, 11, 12 and 13 are still playing, but they are passed over for output just
    // as for input.
    EXPECT_FALSE(anotherIsPlaying(processes, 10));
    // A program without an app id counts.
    EXPECT_EQ(MicUsers::other({process(7, {}, true, false, u"arecord"_s)}, 1)->pid, 7);
}

struct NameCase
{
    const char *name;
    QString given;
    QString bundleID;
    QString shown;
};
class MicUserNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(MicUserNameTable, ShowsTheAppsOwnName)
{
    AudioProcess p = process(1, GetParam().bundleID, true, false);
    p.name = GetParam().given;
    EXPECT_EQ(MicUsers::name(p), GetParam().shown);
}

// The suffixes are tried once, in list order. "Chrome Helper Helper (GPU)" loses " Helper (GPU)"
// and then " Helper"; with the two swapped, " Helper (GPU)" is not at the end when its turn comes,
// and the list does not start again. If nothing is left, the last part of the bundle id is shown,
// so org.gnome.Cheese gives Cheese, and without an id the fixed text.
INSTANTIATE_TEST_SUITE_P(
    Cases, MicUserNameTable,
    ::testing::Values(NameCase{"plain", u"Slack"_s, u"com.slack.Slack"_s, u"Slack"_s},
                      NameCase{"renderer", u"Slack Helper (Renderer)"_s, {}, u"Slack"_s},
                      NameCase{"mark", u"\u200EZoom\u200E"_s, {}, u"Zoom"_s},
                      // The inner " Helper" stands later in the list than the outer " Helper (GPU)": both go.
                      NameCase{"inner_later", u"Chrome Helper Helper (GPU)"_s, {}, u"Chrome"_s},
                      // The inner " Helper (GPU)" stands earlier than the outer " Helper": it stays.
                      NameCase{"inner_earlier", u"Chrome Helper (GPU) Helper"_s, {}, u"Chrome Helper (GPU)"_s},
                      NameCase{"only_suffix", u" Helper"_s, u"org.gnome.Cheese"_s, u"Cheese"_s},
                      NameCase{"no_name", {}, u"com.discordapp.Discord"_s, u"Discord"_s},
                      NameCase{"nothing", {}, {}, u"Another app"_s}),
    [](const auto &info) { return std::string(info.param.name); });

}
