/*
 * Tests the controller that silences a microphone for a short hold after a sound and then gives it
 * back as it was. A fake muter applies writes to its devices at once but keeps the answers until
 * the test calls answer(), so a test can look at the state between a write and its result. The
 * clock is moved by hand, and tick() or detected() then acts on the new time. What was muted is
 * also kept in the settings store as a marker until the device is known to be back; some tests
 * start from markers left by other runs.
 */
#include "FakeClock.h"
#include "FakeSettingsStore.h"
#include "MuteController.h"
#include "QtPrinters.h"

#include <QSignalSpy>

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Devices the test shapes: with or without a mute switch, volume elements, writes that fail.
// Writes change the device at once and are answered when the test says.
class FakeMicMuter final : public MicMuter
{
public:
    struct Device
    {
        std::optional<bool> mute;
        // Keyed by element: the cases below use 0 for a main volume and 1 and 2 for channels.
        std::map<quint32, float> volumes;
        bool writesFail = false;
        std::set<quint32> failingElements;
    };
    std::map<QString, Device> devices;
    std::vector<std::pair<QString, MicState>> writes;

    // Unknown devices read as nothing. The channels come out in rising element order, because the
    // map is sorted, so whole states can be compared with ==.
    std::optional<MicState> read(const QString &uid) const override
    {
        const auto found = devices.find(uid);
        if (found == devices.end())
            return std::nullopt;
        MicState state;
        state.mute = found->second.mute;
        for (const auto &[element, volume] : found->second.volumes)
            state.volumes.push_back({element, volume});
        return state;
    }
    // Does the write at once and works out its result here, but only queues the callback. No
    // changed() is emitted, so a write does not by itself look like someone else's change.
    void write(const MicState &state, const QString &uid, Done done) override
    {
        writes.emplace_back(uid, state);
        const auto found = devices.find(uid);
        bool ok = found != devices.end() && !found->second.writesFail;
        if (ok && state.mute) {
            ok = found->second.mute.has_value();
            if (ok)
                found->second.mute = *state.mute;
        }
        for (const MicState::Channel &channel : state.volumes) {
            if (found == devices.end() || !found->second.volumes.contains(channel.element)
                || found->second.failingElements.contains(channel.element)) {
                // The loop goes on after a refusal, so a write can fail as a whole and still have
                // changed some channels, as when 1 and 2 are written and 2 refuses.
                ok = false;
                continue;
            }
            if (!found->second.writesFail)
                found->second.volumes[channel.element] = channel.volume;
        }
        m_answers.emplace_back(std::move(done), ok);
    }
    void answer()
    {
        // The queue is taken over first: a callback may write again, and that write's answer has
        // to wait for the next answer() call instead of growing the list being walked.
        std::deque<std::pair<Done, bool>> answers;
        answers.swap(m_answers);
        for (auto &[done, ok] : answers)
            if (done)
                done(ok);
    }
    // A device plugged in or changed by someone else.
    void set(const QString &uid, Device device)
    {
        // Unlike an assignment to devices, this emits changed(), so a test chooses whether the
        // controller is told of a change or has to find it by reading.
        devices[uid] = std::move(device);
        Q_EMIT changed();
    }
    void unplug(const QString &uid)
    {
        devices.erase(uid);
        Q_EMIT changed();
    }

private:
    std::deque<std::pair<Done, bool>> m_answers;
};

using Outcome = MuteController::Outcome;
using Tick = MuteController::TickOutcome;

FakeMicMuter::Device switchDevice(float volume = 0.8f)
{
    return {false, {{0, volume}}, false, {}};
}

class MuteControllerTest : public ::testing::Test
{
protected:
    // This run's owner is pid 100, and a program counts as running if its pid is in the set; the
    // owner's second number is not looked at. The set is read at each call, so tests can add pids
    // later.
    MuteControllerTest() { controller.setOwner({100, 1}, [this](const MarkerOwner &owner) { return running.contains(owner.pid); }); }

    FakeClock clock;
    FakeSettingsStore store;
    FakeMicMuter muter;
    std::set<qint64> running{100};
    // Last, so it is built after the fakes it uses and destroyed before them.
    MuteController controller{muter, store, clock};
};

TEST_F(MuteControllerTest, HoldRunsFromTheLastSoundAndGivesTheDeviceBack)
{
    muter.devices[u"mic"_s] = switchDevice();
    const QDateTime start = clock.now();
    EXPECT_EQ(controller.detected(u"mic"_s), Outcome::Muted);
    EXPECT_EQ(controller.active()->until, start.addMSecs(1500));
    EXPECT_EQ(muter.devices[u"mic"_s].mute, true);
    // The marker is stored before the silencing is answered, so a run that ends in between still
    // leaves a trace.
    ASSERT_TRUE(controller.loadMarker());
    EXPECT_EQ(controller.loadMarker()->owner, (MarkerOwner{100, 1}));
    muter.answer();

    // The second sound at 1.0 s moves the end from 1.5 s to 2.5 s. At 2.4 s the hold still runs,
    // and at 2.5 s exactly it is over.
    clock.advance(1.0);
    EXPECT_EQ(controller.detected(u"mic"_s), Outcome::Extended);
    EXPECT_EQ(controller.active()->until, start.addMSecs(2500));
    clock.advance(1.4);
    EXPECT_EQ(controller.tick(), Tick::Holding);
    clock.advance(0.1);
    EXPECT_EQ(controller.tick(), Tick::Released);
    EXPECT_FALSE(controller.isMuted());
    EXPECT_EQ(muter.devices[u"mic"_s].mute, false);
    EXPECT_EQ(muter.devices[u"mic"_s].volumes[0], 0.8f) << "the volume is left alone";
    EXPECT_TRUE(controller.loadMarker()) << "kept until the device is back";
    muter.answer();
    EXPECT_FALSE(controller.loadMarker());
    EXPECT_FALSE(store.contains(u"MuteMarkers"_s));
}

struct ShapeCase
{
    const char *name;
    FakeMicMuter::Device device;
    Outcome outcome;
    MicState applied; // written to silence it (when muted)
};

class MuteShapes : public MuteControllerTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(MuteShapes, SilencesWithWhatTheDeviceHas)
{
    const ShapeCase &row = GetParam();
    muter.devices[u"mic"_s] = row.device;
    EXPECT_EQ(controller.detected(u"mic"_s), row.outcome);
    if (row.outcome != Outcome::Muted) {
        EXPECT_TRUE(muter.writes.empty());
        EXPECT_FALSE(controller.loadMarker());
        EXPECT_FALSE(controller.isMuted());
        return;
    }
    ASSERT_EQ(muter.writes.size(), 1u);
    EXPECT_EQ(muter.writes[0].second, row.applied);
    // Released with the silencing still unanswered; the one answer() below has to settle that
    // write and the restoring one.
    controller.release();
    muter.answer();
    const FakeMicMuter::Device after = muter.devices[u"mic"_s];
    EXPECT_EQ(after.mute, row.device.mute);
    EXPECT_EQ(after.volumes, row.device.volumes);
    EXPECT_FALSE(controller.loadMarker());
}

// Silence means a volume below 0.001: 0.0005 is skipped, 0.001 itself is still muted. A device
// with a switch gets only the switch written, one without gets 0 for each volume it has.
INSTANTIATE_TEST_SUITE_P(
    Cases, MuteShapes,
    ::testing::Values(
        ShapeCase{"switch_already_on", {true, {{0, 0.8f}}, false, {}}, Outcome::Skipped, {}},
        ShapeCase{"switch_off_volume_silent", {false, {{0, 0.0005f}}, false, {}}, Outcome::Skipped, {}},
        ShapeCase{"switch_off_volume_at_threshold", {false, {{0, 0.001f}}, false, {}}, Outcome::Muted, {true, {}}},
        ShapeCase{"switch_only_leaves_volume", {false, {{0, 0.8f}}, false, {}}, Outcome::Muted, {true, {}}},
        ShapeCase{"main_volume_only", {std::nullopt, {{0, 0.4f}}, false, {}}, Outcome::Muted,
                  {std::nullopt, {{0, 0.0f}}}},
        ShapeCase{"channel_volumes_only", {std::nullopt, {{1, 0.3f}, {2, 0.6f}}, false, {}}, Outcome::Muted,
                  {std::nullopt, {{1, 0.0f}, {2, 0.0f}}}},
        ShapeCase{"no_control", {std::nullopt, {}, false, {}}, Outcome::NoControl, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MuteControllerTest, UnknownDeviceFails)
{
    EXPECT_EQ(controller.detected(u"nowhere"_s), Outcome::Failed);
    EXPECT_FALSE(controller.loadMarker());
}

TEST_F(MuteControllerTest, UserWhoChangesTheDeviceWinsForTenSeconds)
{
    muter.devices[u"mic"_s] = {std::nullopt, {{0, 0.4f}}, false, {}};
    muter.devices[u"other"_s] = switchDevice();
    ASSERT_EQ(controller.detected(u"mic"_s), Outcome::Muted);
    muter.answer();
    muter.devices[u"mic"_s].volumes[0] = 0.001f; // not a change: still silent enough
    EXPECT_EQ(controller.tick(), Tick::Holding);
    // Against the 0 that was written, 0.001 is within the tolerance and 0.002 is not, so this
    // counts as the user's change.
    muter.devices[u"mic"_s].volumes[0] = 0.002f;
    EXPECT_EQ(controller.tick(), Tick::TookOver);
    EXPECT_FALSE(controller.loadMarker());
    EXPECT_EQ(muter.writes.size(), 1u) << "nothing written back";
    clock.advance(9.9);
    // The pause is not limited to the device the user changed: at 9.9 s the other one is skipped,
    // at 10.0 s it is muted.
    EXPECT_EQ(controller.detected(u"other"_s), Outcome::Skipped);
    clock.advance(0.1);
    EXPECT_EQ(controller.detected(u"other"_s), Outcome::Muted);
}

TEST_F(MuteControllerTest, UnmutingDuringASwitchHoldIsTakingOver)
{
    muter.devices[u"mic"_s] = switchDevice();
    ASSERT_EQ(controller.detected(u"mic"_s), Outcome::Muted);
    muter.answer();
    muter.devices[u"mic"_s].mute = false;
    // The unmute above emitted no changed(), so detected() itself has to notice that the device no
    // longer shows the mute.
    EXPECT_EQ(controller.detected(u"mic"_s), Outcome::Skipped);
    EXPECT_FALSE(controller.isMuted());
}

TEST_F(MuteControllerTest, SoundOnAnotherDeviceReleasesTheFirst)
{
    muter.devices[u"a"_s] = switchDevice();
    muter.devices[u"b"_s] = switchDevice();
    ASSERT_EQ(controller.detected(u"a"_s), Outcome::Muted);
    muter.answer();
    EXPECT_EQ(controller.detected(u"b"_s), Outcome::Muted);
    EXPECT_EQ(muter.devices[u"a"_s].mute, false);
    EXPECT_EQ(muter.devices[u"b"_s].mute, true);
    muter.answer();
    ASSERT_EQ(controller.markers().size(), 1u);
    EXPECT_EQ(controller.markers()[0].uid, u"b"_s);
}

TEST_F(MuteControllerTest, FailedSilencingEndsTheHoldAndGivesBackWhatWasWritten)
{
    muter.devices[u"mic"_s] = {std::nullopt, {{1, 0.5f}, {2, 0.5f}}, false, {2}};
    QSignalSpy failed(&controller, &MuteController::muteFailed);
    ASSERT_EQ(controller.detected(u"mic"_s), Outcome::Muted);
    EXPECT_EQ(muter.devices[u"mic"_s].volumes[1], 0.0f);
    // Delivers the failure of the first write. The controller then ends the hold and writes 0.5
    // back, which changes channel 1 at once, while that write's own answer waits for the next
    // call.
    muter.answer();
    EXPECT_FALSE(controller.isMuted());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(muter.devices[u"mic"_s].volumes[1], 0.5f);
    EXPECT_TRUE(controller.loadMarker()) << "until the earlier state is back";
    muter.answer(); // channel 2 still refuses, but the device no longer shows the mute
    EXPECT_FALSE(controller.loadMarker());
}

TEST_F(MuteControllerTest, ReleaseWithoutHoldLeavesMarkersAlone)
{
    // Reads as a device that was unmuted and then muted by an owner with pid 7, which is not in
    // the set of running programs.
    MuteMarker leftover{u"mic"_s, {false, {}}, {true, {}}, clock.now(), {7, 7}};
    store.setValue(u"MuteMarker"_s, leftover.toJson());
    controller.release();
    EXPECT_EQ(controller.loadMarker(), leftover);
}

// What a run that ended without giving its device back left behind, and what the user did with the
// device before this run: a device that no longer shows that mute is the user's, and one that
// still does may have been muted again by hand, which no one can tell from the old mute.
struct LeftoverCase
{
    const char *name;
    std::vector<FakeMicMuter::Device> between; // what the device showed, in turn, while no one watched
    bool markerKept;
};

class Leftovers : public MuteControllerTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(Leftovers, AreNeverUnmutedAndGoOnceTheUserHasTheDevice)
{
    const LeftoverCase &row = GetParam();
    const MuteMarker leftover{u"mic"_s, {false, {}}, {true, {}}, clock.now(), {7, 7}};
    store.setValue(u"MuteMarker"_s, leftover.toJson());
    // Plain assignments, which emit nothing: recovery sees only the last state. That is why an
    // unmute followed by a mute gives the same result as no change at all.
    for (const FakeMicMuter::Device &device : row.between)
        muter.devices[u"mic"_s] = device;
    EXPECT_FALSE(controller.recoverFromCrash());
    muter.answer();
    EXPECT_TRUE(muter.writes.empty());
    EXPECT_EQ(muter.devices[u"mic"_s].mute, row.between.back().mute);
    EXPECT_EQ(controller.loadMarker().has_value(), row.markerKept);

    // Later changes made by the user while this run watches.
    muter.set(u"mic"_s, {false, {{0, 0.8f}}, false, {}});
    // By now the marker has gone with the unmute above, so this mute is the user's own and
    // release() must not lift it.
    muter.set(u"mic"_s, {true, {{0, 0.8f}}, false, {}});
    controller.release();
    muter.answer();
    EXPECT_TRUE(muter.writes.empty());
    EXPECT_FALSE(controller.loadMarker()) << "the user has taken the device";
    EXPECT_EQ(muter.devices[u"mic"_s].mute, true);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Leftovers,
    ::testing::Values(LeftoverCase{"no_change", {{true, {{0, 0.8f}}, false, {}}}, true},
                      LeftoverCase{"hand_unmute", {{true, {{0, 0.8f}}, false, {}}, {false, {{0, 0.8f}}, false, {}}}, false},
                      LeftoverCase{"hand_unmute_then_mute",
                                   {{true, {{0, 0.8f}}, false, {}}, {false, {{0, 0.8f}}, false, {}}, {true, {{0, 0.8f}}, false, {}}},
                                   true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MuteControllerTest, ALeftoverOfADeviceThatWasAwayIsDroppedWhenItComesBackUnmuted)
{
    MuteMarker leftover{u"mic"_s, {false, {}}, {true, {}}, clock.now(), {7, 7}};
    store.setValue(u"MuteMarker"_s, leftover.toJson());
    EXPECT_FALSE(controller.recoverFromCrash());
    EXPECT_EQ(controller.loadMarker(), leftover);
    // The volume is not part of what the marker says was applied, so only the switch decides
    // whether the device still shows that mute.
    muter.set(u"mic"_s, {true, {{0, 0.5f}}, false, {}});
    EXPECT_EQ(controller.loadMarker(), leftover) << "back, still showing that mute";
    muter.set(u"mic"_s, {false, {{0, 0.5f}}, false, {}});
    EXPECT_FALSE(controller.loadMarker());
    EXPECT_TRUE(muter.writes.empty());
}

// During a hold the user unmutes and mutes again faster than the hold timer looks: the device is
// theirs from the first change, and stays muted as they left it.
TEST_F(MuteControllerTest, AHandUnmuteAndMuteDuringAHoldHandsTheDeviceOver)
{
    muter.devices[u"mic"_s] = switchDevice();
    controller.recoverFromCrash();
    QSignalSpy changed(&controller, &MuteController::changed);
    ASSERT_EQ(controller.detected(u"mic"_s), Outcome::Muted);
    muter.answer();
    // Tells the controller that the switch is off; the hold ends on this signal, without waiting
    // for tick().
    muter.set(u"mic"_s, switchDevice());
    EXPECT_FALSE(controller.isMuted());
    EXPECT_EQ(changed.count(), 1);
    muter.set(u"mic"_s, {true, {{0, 0.8f}}, false, {}});
    controller.release();
    // Holding is also the result when there is no hold to end.
    EXPECT_EQ(controller.tick(), Tick::Holding);
    muter.answer();
    EXPECT_EQ(muter.writes.size(), 1u) << "only the silencing";
    EXPECT_EQ(muter.devices[u"mic"_s].mute, true);
    EXPECT_FALSE(controller.loadMarker());
}

// The state the device shows before the server has answered the silencing is no one's change.
TEST_F(MuteControllerTest, ChangesBeforeTheSilencingIsAnsweredAreNotTheUsers)
{
    muter.devices[u"mic"_s] = switchDevice();
    // Left unanswered on purpose; with an answer before the next step, the same change would end
    // the hold, as in the test above.
    ASSERT_EQ(controller.detected(u"mic"_s), Outcome::Muted);
    muter.set(u"mic"_s, switchDevice()); // as a server reads the device again before answering
    EXPECT_TRUE(controller.isMuted());
}

TEST_F(MuteControllerTest, RecoveryLeavesADeviceChangedSince)
{
    muter.devices[u"mic"_s] = switchDevice();
    store.setValue(u"MuteMarker"_s, MuteMarker{u"mic"_s, {false, {}}, {true, {}}, clock.now(), {7, 7}}.toJson());
    EXPECT_FALSE(controller.recoverFromCrash());
    EXPECT_FALSE(controller.loadMarker());
    EXPECT_TRUE(muter.writes.empty());
}

TEST_F(MuteControllerTest, RecoveryWaitsWhileAHoldRuns)
{
    muter.devices[u"mic"_s] = switchDevice();
    muter.devices[u"old"_s] = {true, {}, false, {}};
    ASSERT_EQ(controller.detected(u"mic"_s), Outcome::Muted);
    store.setValue(u"MuteMarkers"_s, QJsonArray{MuteMarker{u"old"_s, {false, {}}, {true, {}}, clock.now().addSecs(-60), {7, 7}}.toJson()});
    EXPECT_FALSE(controller.recoverFromCrash());
    EXPECT_EQ(muter.devices[u"old"_s].mute, true);
}

TEST_F(MuteControllerTest, MarkersOfRunningProgramsAreTheirs)
{
    // The stand-alone app holds "stand"; a crashed run left "gone" muted; this run mutes "mine".
    running.insert(200);
    muter.devices[u"stand"_s] = {true, {}, false, {}};
    muter.devices[u"gone"_s] = {true, {}, false, {}};
    muter.devices[u"mine"_s] = switchDevice();
    store.setValue(u"MuteMarker"_s, MuteMarker{u"stand"_s, {false, {}}, {true, {}}, clock.now(), {200, 5}}.toJson());
    store.setValue(u"MuteMarkers"_s,
                   QJsonArray{MuteMarker{u"gone"_s, {false, {}}, {true, {}}, clock.now().addSecs(-5), {300, 5}}.toJson()});
    EXPECT_FALSE(controller.recoverFromCrash());
    EXPECT_EQ(muter.devices[u"stand"_s].mute, true);
    EXPECT_EQ(muter.devices[u"gone"_s].mute, true) << "never unmuted for the user";
    EXPECT_TRUE(muter.writes.empty());

    // Makes mine the newest: its marker is dated 1 s after stand and 6 s after gone, the order in
    // which markers() lists them.
    clock.advance(1);
    ASSERT_EQ(controller.detected(u"mine"_s), Outcome::Muted);
    // Muting mine takes the single MuteMarker key from stand, whose marker must stay among the
    // others and not be lost.
    const auto markers = controller.markers();
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].uid, u"mine"_s) << "the newest is the one under MuteMarker";
    EXPECT_EQ(markers[1].uid, u"stand"_s);
    EXPECT_EQ(markers[2].uid, u"gone"_s);
}

TEST_F(MuteControllerTest, ReleaseWhileTheDeviceIsAwayKeepsItsMarkerUntilItIsBack)
{
    muter.devices[u"mic"_s] = switchDevice();
    controller.recoverFromCrash();
    ASSERT_EQ(controller.detected(u"mic"_s), Outcome::Muted);
    muter.answer();
    FakeMicMuter::Device unplugged = muter.devices[u"mic"_s];
    muter.unplug(u"mic"_s);
    controller.release();
    muter.answer();
    ASSERT_TRUE(controller.loadMarker()) << "the restoring write failed";

    // This hold was the run's own, so the changed() signal makes the controller write the earlier
    // state again, unlike a leftover of another run, which it does not unmute.
    muter.set(u"mic"_s, unplugged); // back, still muted
    EXPECT_EQ(muter.devices[u"mic"_s].mute, false);
    muter.answer();
    EXPECT_FALSE(controller.loadMarker());
}

TEST(MuteMarker, RoundTripsThroughJson)
{
    MuteMarker marker{u"alsa_input.usb"_s,
                      {std::nullopt, {{1, 0.25f}, {2, 0.5f}}},
                      {std::nullopt, {{1, 0.f}, {2, 0.f}}},
                      QDateTime::fromMSecsSinceEpoch(978307200000 + 1500, Qt::UTC),
                      {42, 9}};
    const QJsonObject json = marker.toJson();
    // A device without a switch has no mute key at all; storing false would read back as a switch
    // that is off.
    EXPECT_FALSE(json.value(u"previous"_s).toObject().contains(u"mute"_s));
    // Stored as seconds counted from 978307200000 ms: 1500 ms after that point becomes 1.5.
    EXPECT_DOUBLE_EQ(json.value(u"since"_s).toDouble(), 1.5);
    EXPECT_EQ(MuteMarker::fromJson(json), marker);
    // A uid alone does not make a marker.
    EXPECT_FALSE(MuteMarker::fromJson(QJsonObject{{u"uid"_s, u"x"_s}}));
}

}
