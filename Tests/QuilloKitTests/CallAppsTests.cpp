/*
 * Checks how a running program is recognised as a call app, by its application id or by the name
 * of its binary. The table from CallApps::known() is searched from the front and the first match
 * decides, so its order is tested as well as its entries.
 */
#include "CallApps.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString appOf(const QString &appId, const QString &binary)
{
    // Returns at the first match, so a row placed earlier wins over a later one. With no match the
    // result is a null string, which compares equal to the QString() in the table.
    for (const CallApp &app : CallApps::known())
        if (app.matches(appId, binary))
            return app.name;
    return {};
}

struct MatchCase
{
    const char *name;
    QString appId;
    QString binary;
    QString app;
};

class CallAppsMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CallAppsMatch, KnowsTheAppByIdOrBinary)
{
    EXPECT_EQ(appOf(GetParam().appId, GetParam().binary), GetParam().app);
}

// An empty id or binary must not match by itself: otherwise "binary_alone" would stop at Zoom, the
// first row, before it reached Firefox. "zoomer" shows that a binary is compared as a whole and
// not by its beginning.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallAppsMatch,
    ::testing::Values(MatchCase{"original_bundle_id", u"us.zoom.xos"_s, {}, u"Zoom"_s},
                      MatchCase{"flatpak_id", u"com.slack.Slack"_s, {}, u"Slack"_s},
                      MatchCase{"desktop_entry_id", u"signal-desktop"_s, {}, u"Signal"_s},
                      MatchCase{"binary_alone", {}, u"firefox-esr"_s, u"Firefox"_s},
                      MatchCase{"binary_is_whole_name", {}, u"zoomer"_s, QString()},
                      MatchCase{"case_sensitive", u"US.ZOOM.XOS"_s, {}, QString()},
                      MatchCase{"element_flatpak", u"im.riot.Riot"_s, {}, u"Element"_s},
                      MatchCase{"jitsi_binary", {}, u"jitsi-meet"_s, u"Jitsi Meet"_s},
                      MatchCase{"chromium_shown_as_chrome", u"chromium"_s, u"chromium"_s, u"Chrome"_s},
                      MatchCase{"nothing_known", u"org.example.Recorder"_s, u"arecord"_s, QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CallApps, OrderKeepsCallAppsBeforeBrowsersWithTheNewRowsAfterTuple)
{
    // The whole list is compared, so a new app has to be added here at its exact place.
    QStringList names;
    for (const CallApp &app : CallApps::known())
        names << app.name;
    EXPECT_EQ(names, (QStringList{u"Zoom"_s, u"Teams"_s, u"Slack"_s, u"FaceTime"_s, u"Webex"_s, u"Discord"_s,
                                  u"WhatsApp"_s, u"Telegram"_s, u"Signal"_s, u"Skype"_s, u"Tuple"_s, u"Element"_s,
                                  u"Jitsi Meet"_s, u"Chrome"_s, u"Arc"_s, u"Edge"_s, u"Brave"_s, u"Firefox"_s,
                                  u"Vivaldi"_s, u"Opera"_s, u"Safari"_s}));
    // Chrome stands at index 13 and marks the border: the rows before it must not be browsers, and
    // it and the rows after it must be.
    for (const CallApp &app : CallApps::known())
        EXPECT_EQ(app.isBrowser, names.indexOf(app.name) >= names.indexOf(u"Chrome"_s)) << app.name.toStdString();
}

}
