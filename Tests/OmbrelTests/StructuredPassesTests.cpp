#include "ScannerTestSupport.h"

using Kind = SecretScanner::Kind;

namespace {

QUILLO_MASK_TABLE(CliFlags,
    MaskCase { "password_with_space", u"psql --password Zq2Lm7Vx4 -h db"_s, u"psql --password {B} -h db"_s },
    MaskCase { "password_with_equals", u"tool -password=Zq2Lm7Vx4"_s, u"tool -password={B}"_s },
    MaskCase { "quoted_value_keeps_its_quotes", u"deploy --token \"Zq2Lm7Vx4Nc9\" --yes"_s,
        u"deploy --token \"{B}\" --yes"_s },
    MaskCase {
        "longer_option_name_is_not_the_flag", u"tool --db_password Zq2Lm7Vx4"_s, u"tool --db_password Zq2Lm7Vx4"_s },
    MaskCase { "option_glued_after_a_word", u"tool x--password Zq2Lm7Vx4"_s, u"tool x--password Zq2Lm7Vx4"_s },
    MaskCase { "followed_by_another_option", u"tool --password --verbose"_s, u"tool --password --verbose"_s },
    MaskCase { "placeholder_value", u"tool --password $DB_PASS"_s, u"tool --password $DB_PASS"_s },
    MaskCase { "mysql_glued_password", u"mysql -u root -pZq2Lm7Vx4 app"_s, u"mysql -u root -p{B} app"_s },
    MaskCase { "mariadb_any_case_quoted", u"MariaDB -u root -p'Zq2Lm7Vx4' app"_s, u"MariaDB -u root -p'{B}' app"_s },
    MaskCase { "glued_password_without_the_client_on_its_line", u"mysql client\nother -pZq2Lm7Vx4"_s,
        u"mysql client\nother -pZq2Lm7Vx4"_s },
    MaskCase { "password_prompt_form", u"mysql -u root -p app"_s, u"mysql -u root -p app"_s },
    MaskCase { "user_colon_password", u"curl -u admin:Zq2Lm7Vx4 https://h"_s, u"curl -u admin:{B} https://h"_s },
    MaskCase { "user_colon_password_long_option", u"curl --user 'admin:Zq2Lm7Vx4' https://h"_s,
        u"curl --user 'admin:{B}' https://h"_s });

TEST(CliFlags, TheOptionNameGivesTheKind)
{
    auto kindOf = [](const QString &text) {
        const auto findings = SecretScanner().scan(text);
        EXPECT_EQ(findings.size(), 1u) << text.toStdString();
        return findings.empty() ? Kind::secret : findings.front().kind;
    };
    EXPECT_EQ(kindOf(u"x --private-key Zq2Lm7Vx4"_s), Kind::apiKey);
    EXPECT_EQ(kindOf(u"x --client-secret Zq2Lm7Vx4"_s), Kind::secret);
    EXPECT_EQ(kindOf(u"x --key-password Zq2Lm7Vx4"_s), Kind::password);
    EXPECT_EQ(kindOf(u"x --cookie Zq2Lm7Vx4"_s), Kind::cookie);
    EXPECT_EQ(kindOf(u"x --access-token Zq2Lm7Vx4"_s), Kind::token);
    EXPECT_EQ(kindOf(u"mysql -pZq2Lm7Vx4"_s), Kind::password);
}

const QString secretManifest = uR"(apiVersion: v1
kind: Secret
metadata:
  name: app
type: Opaque
data:
  username: YWRtaW4=
  # a comment does not end the section

  password: UzNjcjN0UHc= # rotated monthly
stringData:
  token: "Zq2Lm7Vx4Nc9"
  passphrase: 'Hq3Lm8Zx2V'
  tls.key: |
    Zq2Lm7Vx4Nc9Kd1Pf6Rg0
    Ws5Yu3Hb8TqLmNz
  db: db-password
---
apiVersion: v1
kind: ConfigMap
data:
  username: cmVhZGVy
)"_s;

TEST(KubernetesSecrets, DataEntriesAreMaskedValueByValue)
{
    const QString expected = withBullets(uR"(apiVersion: v1
kind: Secret
metadata:
  name: app
type: Opaque
data:
  username: {B}
  # a comment does not end the section

  password: {B} # rotated monthly
stringData:
  token: "{B}"
  passphrase: '{B}'
  tls.key: |
    {B}
    {B}
  db: {B}
---
apiVersion: v1
kind: ConfigMap
data:
  username: cmVhZGVy
)"_s);
    EXPECT_EQ(masked(secretManifest), expected);
    expectSoundMasking(secretManifest);
    const auto findings = SecretScanner().scan(secretManifest);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().kind, Kind::kubernetesSecret);
    EXPECT_EQ(findings.front().label, u"Kubernetes secret"_s);
}

TEST(KubernetesSecrets, TheValueIsLookedForAfterTheKeysSeparator)
{
    // The value's text also occurs inside the key: the key stays and the value goes.
    const QString text = u"kind: Secret\ndata:\n  dbuser-db: db\n  token-x9: x9\n"_s;
    EXPECT_EQ(masked(text), withBullets(u"kind: Secret\ndata:\n  dbuser-db: {B}\n  token-x9: {B}\n"_s));
}

TEST(KubernetesSecrets, ABlockEndsAtTheFirstLineIndentedNoDeeperThanItsKey)
{
    const QString text
        = u"kind: Secret\nstringData:\n  config: >\n    Zq2Lm7Vx4Nc9\n\n    # note\n      Kd1Pf6Rg0Ws5\n  user: Hq3Lm8Zx2V\nmetadata:\n  name: Zq2Lm7Vx4Nc9x\n"_s;
    EXPECT_EQ(masked(text),
        withBullets(
            u"kind: Secret\nstringData:\n  config: >\n    {B}\n\n    # note\n      {B}\n  user: {B}\nmetadata:\n  name: Zq2Lm7Vx4Nc9x\n"_s));
}

TEST(KubernetesSecrets, AKindLineWithoutASpacePassesTheGateButMasksNothing)
{
    const QString text = u"kind:Secret\ndata:\n  username: YWRtaW4=\n"_s;
    EXPECT_EQ(masked(text), text);
}

QUILLO_MASK_TABLE(NameValuePairs,
    MaskCase { "yaml_env_entry", u"env:\n  - name: DB_PASSWORD\n    value: Zq2Lm7Vx4Nc9  # from vault\n"_s,
        u"env:\n  - name: DB_PASSWORD\n    value: {B}  # from vault\n"_s },
    MaskCase { "yaml_quoted_value", u"- name: \"API_TOKEN\"\n  value: \"Zq2Lm7Vx4Nc9\"\n"_s,
        u"- name: \"API_TOKEN\"\n  value: \"{B}\"\n"_s },
    MaskCase { "yaml_name_not_sensitive", u"- name: LOG_LEVEL\n  value: Zq2Lm7Vx4Nc9\n"_s,
        u"- name: LOG_LEVEL\n  value: Zq2Lm7Vx4Nc9\n"_s },
    MaskCase { "yaml_placeholder", u"- name: DB_PASSWORD\n  value: changeme\n"_s,
        u"- name: DB_PASSWORD\n  value: changeme\n"_s },
    MaskCase { "yaml_reference", u"- name: DB_PASSWORD\n  value: ${DB_PASSWORD}\n"_s,
        u"- name: DB_PASSWORD\n  value: ${DB_PASSWORD}\n"_s },
    MaskCase { "json_pair", u"[{\"name\": \"SECRET_KEY\", \"value\": \"Zq2Lm7Vx4Nc9\"}]"_s,
        u"[{\"name\": \"SECRET_KEY\", \"value\": \"{B}\"}]"_s },
    MaskCase { "json_value_with_leading_spaces_is_masked_whole",
        u"{\"name\":\"DB_PASS\",\"value\":\"   Zq2Lm7Vx4Nc9\"}"_s, u"{\"name\":\"DB_PASS\",\"value\":\"   {B}\"}"_s },
    MaskCase { "json_reverse_order_is_not_a_pair", u"{\"value\": \"Zq2 Lm7Vx4Nc9\", \"name\": \"DB_PASSWORD\"}"_s,
        u"{\"value\": \"Zq2 Lm7Vx4Nc9\", \"name\": \"DB_PASSWORD\"}"_s });

} // namespace
