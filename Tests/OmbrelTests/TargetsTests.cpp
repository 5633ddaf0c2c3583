#include "QtPrinters.h"
#include "Targets.h"

#include <gtest/gtest.h>

namespace {

struct GroupCase
{
    const char *name;
    std::optional<QString> appId;
    std::optional<TargetGroup> group;
};

class TargetsGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(TargetsGroup, SortsAppsByTheirId)
{
    EXPECT_EQ(Targets::group(GetParam().appId), GetParam().group);
}

INSTANTIATE_TEST_SUITE_P(
    Apps, TargetsGroup,
    ::testing::Values(GroupCase{"no_id", std::nullopt, std::nullopt},
                      GroupCase{"safari", QStringLiteral("com.apple.Safari"), TargetGroup::Browsers},
                      GroupCase{"firefox_here", QStringLiteral("firefox-esr"), TargetGroup::Browsers},
                      GroupCase{"chatgpt_app", QStringLiteral("com.openai.chat"), TargetGroup::AIApps},
                      GroupCase{"alpaca", QStringLiteral("com.jeffser.Alpaca"), TargetGroup::AIApps},
                      GroupCase{"kit_terminal", QStringLiteral("org.gnome.Terminal"), TargetGroup::Terminals},
                      GroupCase{"kit_editor", QStringLiteral("code"), TargetGroup::Editors},
                      GroupCase{"cursor_bundle", QStringLiteral("com.todesktop.230313mzl4w4u92"), TargetGroup::Editors},
                      GroupCase{"letter_case_counts", QStringLiteral("COM.OPENAI.CHAT"), std::nullopt},
                      GroupCase{"other_app", QStringLiteral("org.gnome.TextEditor"), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Targets, AnAIHostIsAListedHostOrOneOfItsSubdomainsInAnyCase)
{
    EXPECT_TRUE(Targets::isAIHost(QStringLiteral("claude.ai")));
    EXPECT_TRUE(Targets::isAIHost(QStringLiteral("CHATGPT.com")));
    EXPECT_TRUE(Targets::isAIHost(QStringLiteral("www.perplexity.ai")));
    EXPECT_FALSE(Targets::isAIHost(QStringLiteral("notclaude.ai")));
    EXPECT_FALSE(Targets::isAIHost(QStringLiteral("claude.ai.example.com")));
    EXPECT_FALSE(Targets::isAIHost(std::nullopt));
}

TEST(Targets, EveryAIHostHasTheServiceName)
{
    const QStringList names{QStringLiteral("ChatGPT"),  QStringLiteral("ChatGPT"), QStringLiteral("Claude"),
                            QStringLiteral("Gemini"),   QStringLiteral("Perplexity"), QStringLiteral("Copilot"),
                            QStringLiteral("DeepSeek"), QStringLiteral("Grok"),    QStringLiteral("Le Chat"),
                            QStringLiteral("AI Studio"), QStringLiteral("Poe")};
    ASSERT_EQ(Targets::aiHosts().size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(Targets::siteName(Targets::aiHosts()[i]), names[i]) << Targets::aiHosts()[i].toStdString();
    EXPECT_EQ(Targets::siteName(QStringLiteral("Example.org")), QStringLiteral("Example.org"));
}

struct TitleCase
{
    const char *name;
    std::optional<QString> title;
    std::optional<QString> word;
};

class TargetsTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TargetsTitle, FindsAServiceNameStandingOnItsOwn)
{
    EXPECT_EQ(Targets::titleMatch(GetParam().title), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TargetsTitle,
    ::testing::Values(TitleCase{"none", std::nullopt, std::nullopt}, TitleCase{"empty", QString(), std::nullopt},
                      TitleCase{"after_dash", QStringLiteral("New chat - ChatGPT"), QStringLiteral("ChatGPT")},
                      TitleCase{"two_words_at_start", QStringLiteral("Le Chat - Mistral AI"), QStringLiteral("Le Chat")},
                      TitleCase{"followed_by_digit", QStringLiteral("ChatGPT-4o"), QStringLiteral("ChatGPT")},
                      TitleCase{"inside_a_word", QStringLiteral("Poetry for everyone"), std::nullopt},
                      TitleCase{"later_occurrence_counts", QStringLiteral("Groks and Grok"), QStringLiteral("Grok")},
                      TitleCase{"letter_case_must_match", QStringLiteral("chatgpt notes"), std::nullopt},
                      TitleCase{"letter_before", QStringLiteral("xClaude"), std::nullopt},
                      TitleCase{"accented_letter_after", QStringLiteral("Claudé"), std::nullopt},
                      TitleCase{"table_order_wins", QStringLiteral("Poe vs Claude"), QStringLiteral("Claude")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Targets, AWebAddressDecidesAndTheTitleOnlyWithoutOne)
{
    const QString claude = QStringLiteral("Claude");
    EXPECT_EQ(Targets::aiSite(QUrl(QStringLiteral("https://claude.ai/new")), std::nullopt), claude);
    EXPECT_EQ(Targets::aiSite(QUrl(QStringLiteral("https://chat.openai.com/")), std::nullopt), QStringLiteral("ChatGPT"));
    // An ordinary page whose title names a service is left alone.
    EXPECT_EQ(Targets::aiSite(QUrl(QStringLiteral("https://example.com/claude")), claude), std::nullopt);
    EXPECT_EQ(Targets::aiSite(std::nullopt, claude), claude);
    // The browser's own pages: the title decides.
    EXPECT_EQ(Targets::aiSite(QUrl(QStringLiteral("about:blank")), claude), claude);
    EXPECT_EQ(Targets::aiSite(QUrl(QStringLiteral("chrome://newtab")), QStringLiteral("New Tab")), std::nullopt);
}

TEST(Targets, DistinctNamesCountEachAppOnce)
{
    EXPECT_EQ(Targets::distinctNames({{QStringLiteral("a"), QStringLiteral("A")},
                                      {QStringLiteral("a2"), QStringLiteral("A")},
                                      {QStringLiteral("b"), QStringLiteral("B")}}),
              2);
}

}
