/*
 * Runs the call detector over hand-made lists of sound server clients, one table row at a time. A
 * row gives the clients, the call already in progress, if there is one, and whether browsers
 * count. The detector answers with the app, whether its microphone is open and the ids of its
 * clients, or with no sighting.
 */
#include "AudioClients.h"
#include "CallSighting.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// An unknown name gives no app, which the detector takes as no call in progress, so a misspelt
// active name in a row would test a different situation.
std::optional<CallApp> app(const QString &name)
{
    for (const CallApp &known : CallApps::known())
        if (known.name == name)
            return known;
    return std::nullopt;
}
}

struct SightCase
{
    const char *name;
    std::vector<AudioProcess> processes;
    QString active; // empty: no call in progress
    bool browsers;
    QString app;    // empty: no sighting
    bool micOpen;
    std::vector<quint32> ids;
};
class CallSightingTable : public ::testing::TestWithParam<SightCase> {};
TEST_P(CallSightingTable, Sights)
{
    const SightCase &c = GetParam();
    // 42 is the process id to be ignored as our own. Clients get pid 100 unless a row says
    // otherwise, so it matches just the own_process_never row.
    const auto sighting = CallDetector::sight(c.processes, c.active.isEmpty() ? std::nullopt : app(c.active),
                                              c.browsers, 42);
    if (c.app.isEmpty()) {
        // The message is evaluated only when the expectation fails, which is when sighting holds a
        // value to dereference.
        EXPECT_FALSE(sighting) << sighting->app.name.toStdString();
        return;
    }
    ASSERT_TRUE(sighting);
    EXPECT_EQ(sighting->app.name, c.app);
    EXPECT_EQ(sighting->micOpen, c.micOpen);
    EXPECT_EQ(sighting->processes, c.ids);
}
// Open input starts a call or takes one over: Zoom without input goes on as the active call, but
// Signal with input replaces it. Switching browsers off stops a new Firefox call, not one in
// progress. List order does not put Chrome, id 1, ahead of Zoom, id 2. The ids cover the app's
// clients without input as well, and an empty list ends even an active call.
INSTANTIATE_TEST_SUITE_P(Cases, CallSightingTable,
    ::testing::Values(
        SightCase{"zoom_flatpak", {audioClient(3, u"us.zoom.Zoom"_s, true)}, {}, false, u"Zoom"_s, true, {3}},
        SightCase{"own_process_never", {audioClient(3, u"us.zoom.Zoom"_s, true, {}, 42)}, {}, true, {}, false, {}},
        SightCase{"nameless_ignored", {audioClient(3, {}, true)}, {}, true, {}, false, {}},
        SightCase{"zoom_before_chrome",
                  {audioClient(1, u"com.google.Chrome"_s, true), audioClient(2, u"us.zoom.Zoom"_s, true)}, {}, true,
                  u"Zoom"_s, true, {2}},
        SightCase{"firefox_binary_with_browsers", {audioClient(4, {}, true, u"firefox"_s)}, {}, true, u"Firefox"_s, true, {4}},
        SightCase{"firefox_binary_without_browsers", {audioClient(4, {}, true, u"firefox"_s)}, {}, false, {}, false, {}},
        SightCase{"browser_call_in_progress_goes_on", {audioClient(4, {}, false, u"firefox"_s)}, u"Firefox"_s, false,
                  u"Firefox"_s, false, {4}},
        SightCase{"no_input_no_new_call", {audioClient(3, u"us.zoom.Zoom"_s, false)}, {}, true, {}, false, {}},
        SightCase{"active_without_input", {audioClient(3, u"us.zoom.Zoom"_s, false), audioClient(5, u"us.zoom.Zoom"_s, false)},
                  u"Zoom"_s, true, u"Zoom"_s, false, {3, 5}},
        SightCase{"another_app_with_input_wins",
                  {audioClient(3, u"us.zoom.Zoom"_s, false), audioClient(9, u"org.signal.Signal"_s, true)}, u"Zoom"_s, true,
                  u"Signal"_s, true, {9}},
        SightCase{"processes_without_input_included",
                  {audioClient(3, u"us.zoom.Zoom"_s, false), audioClient(1, u"org.gnome.Music"_s, true),
                   audioClient(5, u"us.zoom.Zoom"_s, true)}, {}, true, u"Zoom"_s, true, {3, 5}},
        SightCase{"prefix_case_sensitive", {audioClient(3, u"US.ZOOM.Zoom"_s, true)}, {}, true, {}, false, {}},
        SightCase{"avconferenced_is_facetime", {audioClient(3, u"com.apple.avconferenced.x"_s, true)}, {}, false,
                  u"FaceTime"_s, true, {3}},
        SightCase{"empty_list", {}, u"Zoom"_s, true, {}, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });
