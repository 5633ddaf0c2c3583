/*
 * Checks how the recorders found on a system are turned into the one user of the microphone, and
 * how the inputs they record from become a list of devices. The first half is a table: each row
 * feeds a list of processes to CallDetector::micUser and states the app and process ids expected
 * back. The second half builds audio snapshots by hand and asks AudioDevices about them. The
 * helpers fill in just the fields a case needs, so a row shows what sets it apart.
 */
#include "AudioSystem.h"
#include "CallDetection.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The defaults describe a process that counts: it is recording, and its pid is not the 42 that the
// table passes as its own.
AudioProcess recorder(quint32 id, QString bundleID, QString binary = {}, qint64 pid = 100, bool input = true)
{
    AudioProcess process;
    process.id = id;
    process.pid = pid;
    process.bundleID = std::move(bundleID);
    process.binary = std::move(binary);
    process.isRunningInput = input;
    return process;
}

struct UserCase
{
    const char *name;
    std::vector<AudioProcess> processes;
    std::optional<QString> app; // nothing: no mic user; empty: a user without an app
    std::vector<quint32> ids;
};

class MicUserTable : public ::testing::TestWithParam<UserCase> {};

TEST_P(MicUserTable, FindsWhoHoldsTheMicrophone)
{
    const UserCase &row = GetParam();
    const auto user = CallDetector::micUser(row.processes, 42);
    if (!row.app) {
        EXPECT_FALSE(user.has_value());
        return;
    }
    ASSERT_TRUE(user.has_value());
    // A user without a known app is compared as an empty name, which tells it apart from no user
    // at all, handled above.
    EXPECT_EQ(user->app ? user->app->name : QString(), *row.app);
    EXPECT_EQ(user->processes, row.ids);
}

// Matching is by plain prefix, with no stop at a dot: in the last row us.zoomer counts as Zoom and
// US.ZOOM.ZOOM does not, so the ids are {17}.
INSTANTIATE_TEST_SUITE_P(
    Cases, MicUserTable,
    ::testing::Values(
        UserCase{"zoom_wins_over_chrome", {recorder(1, u"com.google.Chrome"_s), recorder(2, u"us.zoom.Zoom"_s)},
                 u"Zoom"_s, {2}},
        UserCase{"zoom_by_binary", {recorder(3, {}, u"zoom"_s)}, u"Zoom"_s, {3}},
        UserCase{"firefox_esr_by_binary", {recorder(4, u"firefox-esr"_s, u"firefox-esr"_s)}, u"Firefox"_s, {4}},
        UserCase{"element_flatpak", {recorder(5, u"im.riot.Riot"_s)}, u"Element"_s, {5}},
        UserCase{"webkit_gpu_is_safari", {recorder(6, u"com.apple.WebKit.GPU"_s)}, u"Safari"_s, {6}},
        UserCase{"unknown_apps_listed_in_order",
                 {recorder(7, u"org.example.Recorder"_s), recorder(8, {}, u"arecord"_s)}, u""_s, {7, 8}},
        UserCase{"own_pid_never_counts", {recorder(9, u"us.zoom.Zoom"_s, {}, 42)}, std::nullopt, {}},
        UserCase{"suite_and_mixers_ignored",
                 {recorder(10, u"org.quillo.tappora"_s), recorder(11, u"org.PulseAudio.pavucontrol"_s),
                  recorder(12, {}, u"gnome-control-center"_s), recorder(13, u"com.apple.siri.x"_s)},
                 std::nullopt, {}},
        UserCase{"nameless_or_idle_never_counts",
                 {recorder(14, {}, {}), recorder(15, u"us.zoom.Zoom"_s, {}, 100, false)}, std::nullopt, {}},
        UserCase{"prefixes_are_case_sensitive", {recorder(16, u"US.ZOOM.ZOOM"_s), recorder(17, u"us.zoomer"_s)},
                 u"Zoom"_s, {17}}),
    [](const auto &info) { return std::string(info.param.name); });

AudioSource source(QString name, QString description, bool monitor = false)
{
    AudioSource result;
    result.name = std::move(name);
    result.description = std::move(description);
    result.isMonitor = monitor;
    return result;
}

TEST(AudioDevices, ListsEachRecordedInputOnceAndSkipsMonitorsAndStrangers)
{
    AudioSnapshot snapshot;
    snapshot.sources = {source(u"alsa_input.usb-headset"_s, u"Headset"_s), source(u"alsa_input.pci"_s, {}),
                        source(u"sink.monitor"_s, u"Monitor"_s, true)};
    AudioProcess first = recorder(1, u"us.zoom.Zoom"_s);
    first.sources = {u"alsa_input.usb-headset"_s, u"sink.monitor"_s};
    AudioProcess second = recorder(2, u"us.zoom.Zoom"_s);
    second.sources = {u"gone"_s, u"alsa_input.usb-headset"_s, u"alsa_input.pci"_s};
    snapshot.processes = {first, second};

    // Across both processes the headset is named twice and listed once, gone matches no source,
    // sink.monitor is a monitor, and id 99 belongs to no process, which leaves two devices.
    const auto devices = AudioDevices::inputDevices(snapshot, {2, 1, 99});
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], (AudioDeviceInfo{u"alsa_input.usb-headset"_s, u"Headset"_s}));
    // Its description is empty, so a general name stands in.
    EXPECT_EQ(devices[1], (AudioDeviceInfo{u"alsa_input.pci"_s, u"Microphone"_s}));
}

TEST(AudioDevices, DefaultInputIsNoMonitor)
{
    AudioSnapshot snapshot;
    snapshot.sources = {source(u"mic"_s, u"Built-in"_s), source(u"sink.monitor"_s, u"Monitor"_s, true)};
    // No default is named yet; the sources that exist are not used in its place.
    EXPECT_FALSE(AudioDevices::defaultInput(snapshot));
    snapshot.defaultSource = u"sink.monitor"_s;
    EXPECT_FALSE(AudioDevices::defaultInput(snapshot));
    snapshot.defaultSource = u"mic"_s;
    EXPECT_EQ(AudioDevices::defaultInput(snapshot), (AudioDeviceInfo{u"mic"_s, u"Built-in"_s}));
}

}
