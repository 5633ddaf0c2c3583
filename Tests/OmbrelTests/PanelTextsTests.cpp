#include "PanelTexts.h"
#include "QtPrinters.h"
#include "Targets.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SummaryCase
{
    const char *name;
    bool aiApps, aiSites, terminals, editors;
    QString text;
};

class PanelTextsSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(PanelTextsSummary, NamesTheGuardedKindsOfApp)
{
    const SummaryCase &c = GetParam();
    EXPECT_EQ(PanelTexts::targetsSummary(c.aiApps, c.aiSites, c.terminals, c.editors), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, PanelTextsSummary,
    ::testing::Values(SummaryCase{"none", false, false, false, false, u"No apps chosen in Settings"_s},
                      SummaryCase{"terminals", false, false, true, false, u"Into terminals"_s},
                      SummaryCase{"ai_apps", true, false, false, false, u"Into ChatGPT and Claude"_s},
                      SummaryCase{"defaults", true, true, true, false, u"Into ChatGPT, Claude, AI sites and terminals"_s},
                      SummaryCase{"all", true, true, true, true,
                                  u"Into ChatGPT, Claude, AI sites, terminals and code editors"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PanelTexts, TodaysCountsInWords)
{
    EXPECT_EQ(PanelTexts::todayLine(0, 0), u"Nothing masked today"_s);
    EXPECT_EQ(PanelTexts::todayLine(1, 1), u"Masked 1 secret in 1 paste today"_s);
    EXPECT_EQ(PanelTexts::todayLine(3, 2), u"Masked 3 secrets in 2 pastes today"_s);
    EXPECT_EQ(PanelTexts::emptyTitle(0), u"Nothing masked today"_s);
    EXPECT_EQ(PanelTexts::emptyTitle(2), u"Masked 2 today"_s);
}

TEST(PanelTexts, NotesCountTheAppsBeyondThoseNamed)
{
    const int aiApps = Targets::distinctNames(Targets::aiApps());
    EXPECT_TRUE(PanelTexts::aiAppsNote().endsWith(u" and "_s + QString::number(aiApps - 9) + u" more."_s));
    EXPECT_TRUE(PanelTexts::aiSitesNote().startsWith(u"chatgpt.com, claude.ai, gemini.google.com and 8 more, in "_s));
    EXPECT_TRUE(PanelTexts::terminalsNote().contains(u"Warp and 21 more."_s)) << PanelTexts::terminalsNote().toStdString();
}

}
