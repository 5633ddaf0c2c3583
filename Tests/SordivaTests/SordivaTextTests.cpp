/*
 * Pins the wording and numbers Sordiva shows: status lines, today's count, recent mutes, sound
 * labels, the live check and page choice. The functions under test take plain values, so no tool,
 * sound server or window is needed. Larger sets of cases are tables whose first field names the
 * test, while small helpers build events at fixed times. Expected strings are written out in full,
 * so a change of wording in the app must be made here too.
 */
#include "SordivaText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
using Kind = MuteEngine::Status::Kind;
using Status = MuteEngine::Status;

// Events are placed in minutes after this fixed time, so expected clock texts can be worked out by
// hand: minute 50 shows as 09:50.
const QDateTime nine(QDate(2026, 3, 7), QTime(9, 0));

// Without a length the event has no end, which marks a mute still held. A length is cut to whole
// milliseconds, so 2 becomes an end 2000 ms after the start.
MuteEvent event(SoundKind kind, int minute, std::optional<double> length)
{
    const QDateTime start = nine.addSecs(minute * 60);
    std::optional<QDateTime> end;
    if (length)
        end = start.addMSecs(qint64(*length * 1000));
    return MuteEvent{QUuid::createUuid(), kind, start, end};
}

MicUser callIn(const QString &name)
{
    CallApp app;
    app.name = name;
    return MicUser{app, {7}};
}

struct TitleCase
{
    const char *name;
    bool muted;
    std::vector<MuteEvent> events;
    Status status;
    std::optional<MicUser> micUser;
    QString title;
    QString subtitle;
};
class StatusRow : public ::testing::TestWithParam<TitleCase> {};

TEST_P(StatusRow, TitleAndSubtitle)
{
    const TitleCase &c = GetParam();
    // The title first asks current() for the event being held and falls back on the status and the
    // app without one. The subtitle is given the muted flag itself, so the two lines can follow
    // different sources.
    EXPECT_EQ(SordivaText::statusTitle(SordivaText::current(c.muted, c.events), c.status, c.micUser), c.title);
    EXPECT_EQ(SordivaText::statusSubtitle(c.muted, 1.5, c.status), c.subtitle);
}

const Status zoom{Kind::Listening, u"Zoom"_s, u"Desk Mic"_s};
// The first three rows show that a sound is named only when the mic is muted and an event is open.
// Muted with just the finished cough, the title stays "Listening on Zoom" while the subtitle
// already tells when the mic comes back. In the last three, the title depends on who uses the mic:
// an app that is no call app, nobody, or a call for which the status has no app text. The row
// names become test names, which is why they hold only letters and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StatusRow, ::testing::Values(
    TitleCase{"muted_with_an_open_event", true, {event(SoundKind::Bark, 2, std::nullopt), event(SoundKind::Cough, 1, 2)},
              zoom, callIn(u"Zoom"_s), u"Mic muted: dog bark"_s, u"Back on 1.5 s after the sound stops"_s},
    TitleCase{"muted_without_an_open_event_follows_the_status", true, {event(SoundKind::Cough, 1, 2)}, zoom,
              callIn(u"Zoom"_s), u"Listening on Zoom"_s, u"Back on 1.5 s after the sound stops"_s},
    TitleCase{"open_event_but_no_longer_muted", false, {event(SoundKind::Cough, 1, std::nullopt)}, zoom,
              callIn(u"Zoom"_s), u"Listening on Zoom"_s, u"Desk Mic"_s},
    TitleCase{"paused", false, {}, {Kind::Paused, {}, {}}, {}, u"Paused"_s, u"Your mic won't be muted for any sound."_s},
    TitleCase{"waiting", false, {}, {Kind::Waiting, {}, {}}, {}, u"Waiting for a call"_s,
              u"Starts when a call opens your mic."_s},
    TitleCase{"no_microphone", false, {}, {Kind::NoMicrophone, {}, {}}, {}, u"No microphone"_s,
              u"Connect one, or pick one in Sound settings."_s},
    TitleCase{"an_app_that_is_no_call_app", false, {}, {Kind::Listening, u"an app using the mic"_s, u"Desk Mic"_s},
              MicUser{std::nullopt, {9}}, u"Listening while an app uses the mic"_s, u"Desk Mic"_s},
    TitleCase{"always_mode_without_a_call", false, {}, {Kind::Listening, {}, u"Desk Mic"_s}, {},
              u"Listening all the time"_s, u"Desk Mic"_s},
    TitleCase{"a_call_without_app_text", false, {}, {Kind::Listening, {}, u"Desk Mic"_s}, callIn(u"Zoom"_s),
              u"Listening on a call"_s, u"Desk Mic"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SordivaText, TodaysCountAndItsCaption)
{
    // Zero takes the plural, so just a count of one gets "time".
    EXPECT_EQ(SordivaText::todayUnit(0), u"times muted today"_s);
    EXPECT_EQ(SordivaText::todayUnit(1), u"time muted today"_s);
    EXPECT_EQ(SordivaText::todayUnit(2), u"times muted today"_s);
    // With nothing muted yet, the explanation takes the place of the summary passed in.
    EXPECT_EQ(SordivaText::todayCaption(0, u"ignored"_s),
              u"It mutes after it hears the sound, so the first half second of a cough still gets through."_s);
    EXPECT_EQ(SordivaText::todayCaption(3, u"2 coughs, 1 knock"_s), u"2 coughs, 1 knock"_s);
}

TEST(SordivaText, RecentListsTheNewestFiveAndTheHeldOneAsMutedNow)
{
    // Newest first: one open cough at minute 60, then six knocks from minute 50 down to 45. That
    // makes seven events for five rows, so the last row is the knock at minute 47 and the two
    // oldest drop out.
    std::vector<MuteEvent> events{event(SoundKind::Cough, 60, std::nullopt)};
    for (int i = 0; i < 6; ++i)
        events.push_back(event(SoundKind::Knock, 50 - i, 2.96));
    // The C locale keeps the time format the same on every machine.
    const QList<SordivaText::RecentRow> rows = SordivaText::recentRows(events, QLocale::c());
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], (SordivaText::RecentRow{u"10:00"_s, u"Cough"_s, u"muted now"_s, true}));
    // The knock's 2.96 s length is rounded to one decimal, 3.0, and shown without the ".0".
    EXPECT_EQ(rows[1], (SordivaText::RecentRow{u"09:50"_s, u"Knock"_s, u"3 s"_s, false}));
    EXPECT_EQ(rows[4].time, u"09:47"_s);
}

struct SecondsCase
{
    const char *name;
    double seconds;
    QString text;
};
class Seconds : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(Seconds, OneDecimalAtMost)
{
    EXPECT_EQ(Format::seconds(GetParam().seconds), GetParam().text);
}

// 0.25 is exact in binary, so it is a true tie: rounding away from zero gives 0.3, where rounding
// to even would give 0.2. Values that are not finite, or too large, fall back to "0 s" and never
// reach the text as "nan" or "inf".
INSTANTIATE_TEST_SUITE_P(Cases, Seconds, ::testing::Values(
    SecondsCase{"whole", 1, u"1 s"_s}, SecondsCase{"half", 1.5, u"1.5 s"_s}, SecondsCase{"rounds_up_to_whole", 2.96, u"3 s"_s},
    SecondsCase{"rounds_down_to_zero", 0.04, u"0 s"_s}, SecondsCase{"half_tenth_away_from_zero", 0.25, u"0.3 s"_s},
    SecondsCase{"no_minutes", 75, u"75 s"_s}, SecondsCase{"not_a_number", std::nan(""), u"0 s"_s},
    SecondsCase{"infinite", INFINITY, u"0 s"_s}, SecondsCase{"too_large_to_count", 1e300, u"0 s"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct LabelCase
{
    const char *name;
    QString label;
    double confidence;
    QString shown;
    int percent;
    bool mutes;
};
class LabelBar : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelBar, NamePercentAndWhetherItMutes)
{
    const LabelCase &c = GetParam();
    EXPECT_EQ(SordivaText::labelName(c.label), c.shown);
    EXPECT_EQ(SordivaText::percent(c.confidence), c.percent);
    // Whether a label mutes is judged on the raw confidence, not the rounded percentage: 0.2999
    // shows as 30 but stays below the cough rule's 0.3.
    EXPECT_EQ(SordivaText::mutes(c.label, c.confidence), c.mutes);
}

// The cough rule fires at 0.3 and the knock rule at 0.4 (it stands down for typing, which the bar ignores).
INSTANTIATE_TEST_SUITE_P(Cases, LabelBar, ::testing::Values(
    LabelCase{"underscores_become_spaces", u"dog_bark"_s, 0.724, u"Dog bark"_s, 72, true},
    LabelCase{"rounds_half_up", u"door_bell"_s, 0.726, u"Door bell"_s, 73, true},
    LabelCase{"only_capitalised", u"knock"_s, 0.8, u"Knock"_s, 80, true},
    LabelCase{"empty", u""_s, 0.5, u""_s, 50, false},
    LabelCase{"exactly_at_the_threshold", u"cough"_s, 0.3, u"Cough"_s, 30, true},
    LabelCase{"just_below_the_threshold", u"cough"_s, 0.2999, u"Cough"_s, 30, false},
    LabelCase{"no_rule_names_it", u"speech"_s, 1.0, u"Speech"_s, 100, false},
    LabelCase{"nothing_heard", u"music"_s, 0.0, u"Music"_s, 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SordivaText, BarsAndTheirSpokenText)
{
    // Even at zero confidence a 4-wide stub of the bar stays visible, while full confidence fills
    // the given width exactly.
    EXPECT_EQ(SordivaText::barWidth(0, 200), 4);
    EXPECT_EQ(SordivaText::barWidth(1, 200), 200);
    EXPECT_EQ(SordivaText::labelAccessibleText(u"dog_bark"_s, 0.724), u"Dog bark, 72 percent"_s);
}

TEST(SordivaText, LiveCheckTexts)
{
    EXPECT_EQ(SordivaText::liveWaitingText({Kind::NoMicrophone, {}, {}}), u"No microphone to listen to."_s);
    EXPECT_EQ(SordivaText::liveWaitingText({Kind::Waiting, {}, {}}), u"Listening…"_s);
    // The second flag adds the words about turning Sordiva back on. In the last check the first
    // flag leaves no note at all, even with the second one set.
    EXPECT_EQ(SordivaText::liveNote(false, true),
              u"Only showing what it hears. Muting starts on a call, once you turn Sordiva back on."_s);
    EXPECT_EQ(SordivaText::liveNote(false, false), u"Only showing what it hears. Muting starts on a call."_s);
    EXPECT_EQ(SordivaText::liveNote(true, true), std::nullopt);
}

TEST(SordivaText, PagesAndDots)
{
    EXPECT_EQ(SordivaText::page(MuteEngine::MicAccess::NotDetermined), SordivaText::Page::Onboarding);
    EXPECT_EQ(SordivaText::page(MuteEngine::MicAccess::Denied), SordivaText::Page::Denied);
    EXPECT_EQ(SordivaText::page(MuteEngine::MicAccess::Allowed), SordivaText::Page::Main);
    // A held mute outranks the status: the dot shows Muted although the status says Paused.
    EXPECT_EQ(SordivaText::dot(true, {Kind::Paused, {}, {}}), SordivaText::Dot::Muted);
    EXPECT_EQ(SordivaText::dot(false, zoom), SordivaText::Dot::Listening);
    EXPECT_EQ(SordivaText::dot(false, {Kind::Waiting, {}, {}}), SordivaText::Dot::Idle);
    EXPECT_TRUE(SordivaText::deniedText(u"GNOME Settings"_s).contains(u"in GNOME Settings, then"_s));
    // Without the name of a settings app the text falls back on general words, so the sentence has
    // no gap.
    EXPECT_TRUE(SordivaText::deniedText({}).contains(u"your desktop's privacy settings"_s));
}

}
