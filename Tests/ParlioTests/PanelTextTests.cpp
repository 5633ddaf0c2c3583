/*
 * Pins what the panel says and decides, without opening a panel: the page to show, when the nudge
 * fires, which notes appear, and how titles, lines, the share bar and the rows come out. The
 * functions are called directly with hand-made tallies, summaries and live calls, and their
 * results are compared with exact texts and widths. The last test also changes the process-wide
 * default locale.
 */
#include "PanelText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using MicAccess = TalkEngine::MicAccess;

namespace {
// An unknown name gives an empty app instead of a failure, so it would show up as a wrong text in
// the check that uses it.
CallApp known(const QString &name)
{
    for (const CallApp &app : CallApps::known())
        if (app.name == name)
            return app;
    return {};
}

// The default loudest level of -20 lies well above -100, below which the note about hearing nobody
// appears.
TalkMeter::Tally tally(double you, double others, double elapsed = 600, float loudest = -20)
{
    return TalkMeter::Tally{you, others, 0, elapsed, 0, 0, loudest};
}
}

struct PageCase
{
    const char *name;
    MicAccess access;
    bool live;
    PanelText::Page page;
};
class PanelPage : public ::testing::TestWithParam<PageCase> {};
TEST_P(PanelPage, FollowsAccessBeforeTheCall)
{
    EXPECT_EQ(PanelText::page(GetParam().access, GetParam().live), GetParam().page);
}
// Access is settled first: undetermined or denied picks its own page even during a call. Only
// allowed access lets the call choose between live and idle.
INSTANTIATE_TEST_SUITE_P(Cases, PanelPage,
    ::testing::Values(PageCase{"undetermined_in_call", MicAccess::NotDetermined, true, PanelText::Page::Onboarding},
                      PageCase{"denied_in_call", MicAccess::Denied, true, PanelText::Page::Denied},
                      PageCase{"allowed_in_call", MicAccess::Allowed, true, PanelText::Page::Live},
                      PageCase{"allowed_idle", MicAccess::Allowed, false, PanelText::Page::Idle}),
    [](const auto &info) { return std::string(info.param.name); });

struct NudgeCase
{
    const char *name;
    double you;
    double others;
    int nudgeAt;
    bool nudges;
};
class PanelNudge : public ::testing::TestWithParam<NudgeCase> {};
TEST_P(PanelNudge, NeedsTwoMinutesAndAShareStrictlyAbove)
{
    EXPECT_EQ(PanelText::overNudge(tally(GetParam().you, GetParam().others), GetParam().nudgeAt), GetParam().nudges);
}
// 120 s out of 180 is about 67% and passes a level of 60, while 120 out of 200 is exactly 60% and
// does not. With 119.9 s of own talk it is too early whatever the share. A level of 0 turns the
// nudge off even at a share of 100%.
INSTANTIATE_TEST_SUITE_P(Cases, PanelNudge,
    ::testing::Values(NudgeCase{"two_thirds_over_sixty", 120, 60, 60, true},
                      NudgeCase{"a_tick_short_of_two_minutes", 119.9, 60, 60, false},
                      NudgeCase{"exactly_the_level", 120, 80, 60, false},
                      NudgeCase{"off_never", 600, 0, 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PanelText, AllFourNotesInOrder)
{
    // Each condition triggers one note: 200 s out of 210 is about 95% and past the nudge, the
    // microphone is closed, -100.1 is just under the hearing limit, and an error text is passed
    // in.
    TalkEngine::LiveCall live{known(u"Zoom"_s), {}, tally(200, 10, 300, -100.1f), true, false, false};
    const auto notes = PanelText::notes(live, 60, u"Couldn't listen (sound server error)."_s);
    ASSERT_EQ(notes.size(), 4);
    EXPECT_EQ(notes[0].text, u"You're past your 60% nudge. A good moment to ask a question."_s);
    EXPECT_EQ(notes[1].text, u"Zoom has your mic closed, so your talking isn't counted until you unmute."_s);
    EXPECT_EQ(notes[2].text, u"Parlio isn't hearing anyone else. Check that the call plays through your default output."_s);
    EXPECT_TRUE(notes[2].opensSoundSettings);
    EXPECT_EQ(notes[3], (PanelText::Note{u"exclamationmark.triangle"_s, u"Couldn't listen (sound server error)."_s}));

    // Here every cause is gone: exactly -100 counts as hearing someone, the microphone is open, a
    // nudge level of 0 is off and there is no error.
    live.tally.loudestCallDB = -100;
    live.micOpen = true;
    EXPECT_TRUE(PanelText::notes(live, 0, std::nullopt).isEmpty());
}

TEST(PanelText, TitlesAndLines)
{
    // Chrome is named as the place of the call, Zoom as the kind of call.
    EXPECT_EQ(PanelText::liveTitle(known(u"Chrome"_s)), u"On a call in Chrome"_s);
    EXPECT_EQ(PanelText::liveTitle(known(u"Zoom"_s)), u"On a Zoom call"_s);
    EXPECT_EQ(PanelText::ringLabel(std::nullopt), u"Nobody has talked yet"_s);
    EXPECT_EQ(PanelText::ringLabel(0.42), u"You've done 42% of the talking"_s);
    EXPECT_EQ(PanelText::weekLine(CallSummary{1, 0.4, 60, 1}), u"1 call · 40% you · 1 interruptions"_s);
    EXPECT_EQ(PanelText::weekLine(CallSummary{}), u"0 calls · – you · 0 interruptions"_s);
    EXPECT_EQ(PanelText::historyLine(1), u"1 call saved, numbers only"_s);
    EXPECT_EQ(PanelText::historyLine(0), u"0 calls saved, numbers only"_s);
    EXPECT_EQ(PanelText::clearTitle(1), u"Clear all 1 saved calls?"_s);
    EXPECT_EQ(PanelText::statusSubtitle(true, false), u"Calls aren't measured."_s);
    // With the first flag off, the second one chooses between the wording without browsers and the
    // one that includes them.
    EXPECT_EQ(PanelText::statusSubtitle(false, false), u"Call apps only, not browsers"_s);
    EXPECT_EQ(PanelText::statusSubtitle(false, true), u"Zoom, Meet, Teams, Slack and more"_s);
}

TEST(PanelText, ShareBarNeverNarrowerThanItsHeight)
{
    EXPECT_EQ(PanelText::shareBarWidth(std::nullopt, 200), 6);
    // 2% of 200 would be 4, which is raised to the minimum of 6. A missing share gets the same
    // minimum.
    EXPECT_EQ(PanelText::shareBarWidth(0.02, 200), 6);
    EXPECT_EQ(PanelText::shareBarWidth(1.0, 200), 200);
    EXPECT_EQ(PanelText::shareBarWidth(0.5, 200), 100);
}

TEST(PanelText, LastCallRowsGroupDigits)
{
    // The comma in 1,200 comes from the default locale, so it is fixed here to keep the result the
    // same on every machine. The setting stays in force for later tests in this process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TalkMeter::Tally t = tally(61, 3725);
    t.interruptions = 1200;
    const auto rows = PanelText::lastCallRows(t);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (PanelText::StatRow{u"You talked"_s, u"1m 01s"_s, {}}));
    EXPECT_EQ(rows[1].value, u"1h 2m"_s);
    EXPECT_EQ(rows[3].value, u"1,200"_s);
}
