#include "ScannerTestSupport.h"

#include "NGrams.h"

using Kind = SecretScanner::Kind;

namespace {

struct TokenCase {
    const char *name;
    QString token;
    Kind kind;
    QString kept; // what stays in front of the bullets
};

class TokenRule : public ::testing::TestWithParam<TokenCase> { };

// One row per rule of the table, in table order: the token is found in running text, keeps its
// vendor prefix and loses its tail, whatever the tail's length.
TEST_P(TokenRule, MasksTheTokenAndKeepsItsPrefix)
{
    const TokenCase &c = GetParam();
    const QString text = QStringLiteral("use ") + c.token + QStringLiteral(" now");
    const auto result = SecretScanner().mask(text);
    ASSERT_EQ(result.findings.size(), 1u) << result.text.toStdString();
    EXPECT_EQ(result.findings[0].kind, c.kind);
    EXPECT_EQ(result.findings[0].label, SecretScanner::label(c.kind));
    EXPECT_EQ(result.text, QStringLiteral("use ") + c.kept + bullets + QStringLiteral(" now"));
    expectSoundMasking(text);
}

INSTANTIATE_TEST_SUITE_P(Rules, TokenRule,
    ::testing::Values(
        TokenCase { "r00_jwt",
            u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U"_s,
            Kind::jwt, u"eyJ"_s },
        TokenCase { "r01_anthropic", u"sk-ant-api03-Xq8vN2LmR7tK4pZ9wB3cY6dF1gH5jA0sE-uIoP_aQ"_s, Kind::anthropic,
            u"sk-ant-"_s },
        TokenCase { "r02_openai_project", u"sk-proj-Hq3Lm8Zx2Vb7Nc4Kd9Pf1Rg6Ts0Wy5Ua"_s, Kind::openAI, u"sk-proj-"_s },
        TokenCase { "r02_openai_service_account", u"sk-svcacct-Hq3Lm8Zx2Vb7Nc4Kd9Pf1Rg6Ts0Wy5Ua"_s, Kind::openAI,
            u"sk-svcacct-"_s },
        TokenCase { "r02_openai_admin", u"sk-admin-Hq3Lm8Zx2Vb7Nc4Kd9Pf1Rg6Ts0Wy5Ua"_s, Kind::openAI, u"sk-admin-"_s },
        TokenCase { "r03_openai_legacy", u"sk-T3BlbkFJa8Zq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb"_s, Kind::openAI, u"sk-"_s },
        TokenCase { "r04_stripe_live", u"sk_live_51HqLm8Zx2Vb7Nc4Kd9Pf1Rg6T"_s, Kind::stripe, u"sk_live_"_s },
        TokenCase {
            "r04_stripe_restricted_test", u"rk_test_51HqLm8Zx2Vb7Nc4Kd9Pf1Rg6T"_s, Kind::stripe, u"rk_test_"_s },
        TokenCase {
            "r05_stripe_webhook", u"whsec_Zq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8T"_s, Kind::stripeWebhook, u"whsec_"_s },
        TokenCase { "r06_github_classic", u"ghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s, Kind::github, u"ghp_"_s },
        TokenCase { "r06_github_server", u"ghs_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s, Kind::github, u"ghs_"_s },
        TokenCase { "r07_github_fine_grained",
            u"github_pat_11ABCDEFG0Zq2Lm7Vx4Nc9_Kd1Pf6Rg0Ws5Yu3Hb8TxQ2mV7nB4cX9zL1kJ6hG3fD8sA5qW0eR2tY7uI4oP"_s,
            Kind::github, u"github_pat_"_s },
        TokenCase { "r08_gitlab", u"glpat-Zq2Lm7Vx4Nc9Kd1Pf6Rg"_s, Kind::gitlab, u"glpat-"_s },
        TokenCase { "r09_slack_bot", u"xoxb-2954123456-5012345678901-Zq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5"_s, Kind::slackToken,
            u"xoxb-"_s },
        TokenCase { "r10_slack_app", u"xapp-1-A05ZQ2LM7VX-5012345678901-9f8e7d6c5b4a"_s, Kind::slackToken, u"xapp-"_s },
        TokenCase { "r11_slack_webhook",
            u"https://hooks.slack.com/services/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"_s, Kind::slackWebhook,
            u"https://hooks.slack.com/services/"_s },
        TokenCase { "r12_discord_webhook",
            u"https://canary.discordapp.com/api/webhooks/1234567890123456789/Zq2Lm7Vx4Nc9-Kd1Pf6Rg"_s,
            Kind::discordWebhook, u"https://canary.discordapp.com/api/webhooks/1234567890123456789/"_s },
        TokenCase { "r13_aws_access_key", u"AKIAZ7Q3XK4PLM2RWT9B"_s, Kind::awsAccessKey, u"AKIA"_s },
        TokenCase { "r13_aws_temporary_key", u"ASIAZ7Q3XK4PLM2RWT9B"_s, Kind::awsAccessKey, u"ASIA"_s },
        TokenCase { "r14_google_api", u"AIzaSyZq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8TqL"_s, Kind::googleAPI, u"AIza"_s },
        TokenCase { "r15_google_oauth", u"GOCSPX-Zq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3"_s, Kind::googleOAuth, u"GOCSPX-"_s },
        TokenCase { "r16_sendgrid", u"SG.Zq2Lm7Vx4Nc9Kd1Pf6Rg0.Ws5Yu3Hb8TqLmNzXc4Vb7Nm2Kd9Pf1Rg6Ts0Wy5UaQe3"_s,
            Kind::sendGrid, u"SG."_s },
        TokenCase { "r17_twilio", u"SK3f9a2b7c4d1e8f6a0b5c9d2e7f4a1b8c"_s, Kind::twilio, u"SK"_s },
        TokenCase { "r18_npm", u"npm_Zq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8TqLmNz"_s, Kind::npm, u"npm_"_s },
        TokenCase { "r19_pypi", u"pypi-AgEIcHlwaS5vcmcCJDQ5ZTQ3ZjE2LWM1NjEtNDk2Zi1hZjY0LWQ4ZGE3NzBmYjQ5MQACKlszLCJi"_s,
            Kind::pypi, u"pypi-"_s },
        TokenCase { "r20_hugging_face", u"hf_Zq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8TqLm"_s, Kind::huggingFace, u"hf_"_s },
        TokenCase { "r21_shopify", u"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"_s, Kind::shopify, u"shpat_"_s },
        TokenCase { "r22_digitalocean", u"dop_v1_3f9a2b7c4d1e8f6a0b5c9d2e7f4a1b8c3f9a2b7c4d1e8f6a0b5c9d2e7f4a1b8c"_s,
            Kind::digitalOcean, u"dop_v1_"_s },
        TokenCase {
            "r23_telegram", u"123456789:AAZq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8TqL"_s, Kind::telegram, u"123456789:"_s }),
    [](const auto &info) { return caseName(info.param.name); });

// Rules 24 and 25 keep nothing: the key name and the query stay because they lie outside the
// masked group. The remaining rows are the table's edge cases.
QUILLO_MASK_TABLE(TokenRuleEdges,
    MaskCase { "r24_azure_account_key",
        u"DefaultEndpointsProtocol=https;AccountName=acct;AccountKey=Zq2Lm7Vx4Nc9Kd1Pf6Rg0==;"_s,
        u"DefaultEndpointsProtocol=https;AccountName=acct;AccountKey={B};"_s },
    MaskCase { "r24_azure_any_case", u"Endpoint=sb://x/;SHAREDACCESSKEY = Zq2Lm7Vx4Nc9Kd1Pf6Rg0="_s,
        u"Endpoint=sb://x/;SHAREDACCESSKEY = {B}"_s },
    MaskCase { "r25_azure_sas_signature",
        u"https://acct.blob.core.windows.net/c/f?sv=2022-11-02&sig=Zq2Lm7Vx4Nc9Kd1Pf6Rg0%2BWs5Yu3&se=1"_s,
        u"https://acct.blob.core.windows.net/c/f?sv=2022-11-02&sig={B}&se=1"_s },
    MaskCase { "token_after_word_character_is_left", u"xghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s,
        u"xghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s },
    MaskCase { "token_after_hyphen_is_left", u"a-ghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s,
        u"a-ghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s },
    MaskCase { "token_after_quote", u"\"ghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu\""_s, u"\"ghp_{B}\""_s },
    MaskCase { "token_after_equals", u"GH=ghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s, u"GH=ghp_{B}"_s },
    MaskCase { "token_at_start", u"ghp_R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s, u"ghp_{B}"_s },
    MaskCase { "aws_key_after_lower_case_letter", u"xAKIAZ7Q3XK4PLM2RWT9B"_s, u"xAKIA{B}"_s },
    MaskCase { "aws_key_after_upper_case_letter_is_left", u"XAKIAZ7Q3XK4PLM2RWT9B"_s, u"XAKIAZ7Q3XK4PLM2RWT9B"_s },
    MaskCase { "aws_documentation_example_is_a_placeholder", u"AKIAIOSFODNN7EXAMPLE"_s, u"AKIAIOSFODNN7EXAMPLE"_s },
    MaskCase { "legacy_openai_form_that_does_not_look_random", u"sk-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_s,
        u"sk-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_s },
    MaskCase { "token_with_placeholder_mark", u"ghp_xxxxR8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGa"_s,
        u"ghp_xxxxR8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGa"_s },
    MaskCase { "telegram_number_after_colon_is_left", u"x:123456789:AAZq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8TqL"_s,
        u"x:123456789:AAZq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8TqL"_s },
    MaskCase { "stripe_key_glued_to_underscore_is_left", u"sk_live_51HqLm8Zx2Vb7Nc4Kd9Pf1Rg6T_x"_s,
        u"sk_live_51HqLm8Zx2Vb7Nc4Kd9Pf1Rg6T_x"_s });

TEST(TokenRules, ASpecificOpenAIPrefixIsClaimedByTheSpecificRule)
{
    // Rule 3 would match too and keep only "sk-"; rule 2 stands earlier and keeps "sk-proj-".
    const auto result = SecretScanner().mask(u"sk-proj-Hq3Lm8Zx2Vb7Nc4Kd9Pf1Rg6Ts0Wy5UaQe3Rt7Yu"_s);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_TRUE(result.text.startsWith(u"sk-proj-"_s + bullets));
}

TEST(TokenRules, TheGateComparesBytesSoTheAzureKeyNeedsOneOfItsSpellings)
{
    // Rule 24's expression matches the key name in any case, but its gate only opens for the
    // four spellings it lists: "accountKey" holds none of them.
    EXPECT_EQ(masked(u"a=1;AccountKey=Zq2Lm7Vx4Nc9Kd1Pf6Rg0="_s), withBullets(u"a=1;AccountKey={B}"_s));
    EXPECT_EQ(masked(u"a=1;accountkey=Zq2Lm7Vx4Nc9Kd1Pf6Rg0="_s), withBullets(u"a=1;accountkey={B}"_s));
    EXPECT_EQ(masked(u"a=1;accountKEY=Zq2Lm7Vx4Nc9Kd1Pf6Rg0="_s), u"a=1;accountKEY=Zq2Lm7Vx4Nc9Kd1Pf6Rg0="_s);
}

TEST(NGramGate, PairsAreExactAndLongerHintsAlsoNeedTheirTriples)
{
    const NGrams grams(u"xx SK yy sk_l ive_"_s);
    EXPECT_TRUE(grams.mayContain(QByteArrayLiteral("SK")));
    EXPECT_FALSE(grams.mayContain(QByteArrayLiteral("KS")));
    EXPECT_TRUE(grams.mayContain(QByteArrayLiteral("S"))); // fewer than two bytes: always maybe
    EXPECT_FALSE(grams.mayContain(QByteArrayLiteral("sk_live_"))); // "_li" never occurs
    EXPECT_TRUE(grams.mayContain(QByteArrayLiteral("sk_l")));
    EXPECT_FALSE(NGrams(u"a"_s).mayContain(QByteArrayLiteral("ab")));
    // Bytes of the UTF-8 encoding: a hint spanning a non-ASCII character.
    EXPECT_TRUE(NGrams(u"caf\u00e9s"_s).mayContain(u"f\u00e9s"_s));
}

TEST(NGramGate, TheFoldedGateSeesCharactersThatFoldToAsciiLetters)
{
    // U+212A KELVIN SIGN matches "k" in any-case expressions, so the folded gate must see "key".
    EXPECT_TRUE(NGrams::folded(u"API_\u212AEY"_s).mayContain(QByteArrayLiteral("key")));
    EXPECT_TRUE(NGrams::folded(u"PASSWORD"_s).mayContain(QByteArrayLiteral("password")));
    EXPECT_TRUE(NGrams::folded(u"STRA\u00dfE"_s).mayContain(QByteArrayLiteral("ss")));
    EXPECT_FALSE(NGrams::folded(u"PASSWORD"_s).mayContain(QByteArrayLiteral("token")));
}

} // namespace
