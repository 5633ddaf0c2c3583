/*
 * Checks how secrets are found by the name of the key beside them. A table of texts covers masking
 * from end to end, while the later tests call the helpers that judge a key's kind and pick out its
 * last word. The table pairs each input with the full expected output, where {B} stands in place
 * of a masked value, so the key, quotes and surrounding text must survive unchanged. Cases that
 * expect the input back matter as much as the others, since they hold the limits of the masking.
 */
#include "ScannerTestSupport.h"

using Kind = SecretScanner::Kind;

namespace {

QUILLO_MASK_TABLE(KeyValues, MaskCase { "env_line", u"API_KEY=Zq2Lm7Vx4"_s, u"API_KEY={B}"_s },
    MaskCase { "export", u"export DB_PASSWORD=Zq2Lm7Vx4"_s, u"export DB_PASSWORD={B}"_s },
    MaskCase { "dockerfile_env", u"ENV SECRET_KEY=Zq2Lm7Vx4"_s, u"ENV SECRET_KEY={B}"_s },
    MaskCase { "windows_set", u"set AUTH_TOKEN=Zq2Lm7Vx4"_s, u"set AUTH_TOKEN={B}"_s },
    MaskCase { "prose_before_the_key", u"remember the password=Zq2Lm7Vx4"_s, u"remember the password=Zq2Lm7Vx4"_s },
    MaskCase { "docker_env_flag_with_more_arguments", u"docker run -e DB_PASSWORD=Zq2Lm7Vx4 --rm app"_s,
        u"docker run -e DB_PASSWORD={B} --rm app"_s },
    MaskCase { "build_arg_flag", u"docker build --build-arg NPM_TOKEN=Zq2Lm7Vx4 ."_s,
        u"docker build --build-arg NPM_TOKEN={B} ."_s },
    MaskCase {
        "prose_after_the_value", u"DB_PASSWORD=Zq2Lm7Vx4 is what I used"_s, u"DB_PASSWORD=Zq2Lm7Vx4 is what I used"_s },
    MaskCase {
        "another_pair_after_the_value", u"DB_PASSWORD=Zq2Lm7Vx4 DB_USER=app"_s, u"DB_PASSWORD={B} DB_USER=app"_s },
    MaskCase { "comment_after_the_value", u"DB_PASSWORD=Zq2Lm7Vx4 # prod"_s, u"DB_PASSWORD={B} # prod"_s },
    MaskCase { "continuation_after_the_value", u"DB_PASSWORD=Zq2Lm7Vx4 \\\n  next"_s, u"DB_PASSWORD={B} \\\n  next"_s },
    MaskCase { "json_member", u"{\"apiKey\": \"Zq2Lm7Vx4Nc\", \"refresh_token\": \"Hq3Lm8Zx2Vb\"}"_s,
        u"{\"apiKey\": \"{B}\", \"refresh_token\": \"{B}\"}"_s },
    MaskCase { "yaml_member", u"database:\n  password: Zq2Lm7Vx4\n"_s, u"database:\n  password: {B}\n"_s },
    MaskCase { "yaml_list_item", u"- - secret: Zq2Lm7Vx4"_s, u"- - secret: {B}"_s },
    MaskCase { "logfmt_prefix", u"level=info user=bob token=Zq2Lm7Vx4"_s, u"level=info user=bob token={B}"_s },
    MaskCase { "query_parameter", u"https://api.example.net/v1?user=bob&api_key=Zq2Lm7Vx4Nc"_s,
        u"https://api.example.net/v1?user=bob&api_key={B}"_s },
    MaskCase { "bypass_is_not_a_password", u"BYULWN=Dv8Cr2Mr7\ntdpjtek=Ap6Mm8Qh6"_s,
        u"BYULWN=Dv8Cr2Mr7\ntdpjtek=Ap6Mm8Qh6"_s },
    MaskCase {
        "pass_after_separator_or_camel_case", u"DB_PASS=Zq2Lm7Vx4\ndbPass=Zq2Lm7Vx4"_s, u"DB_PASS={B}\ndbPass={B}"_s },
    MaskCase { "pagination_tokens",
        u"nextToken=Zq2Lm7Vx4\nPAGE_TOKEN=Zq2Lm7Vx4\nsync.token=Zq2Lm7Vx4\nContinuation-Token=Zq2Lm7Vx4"_s,
        u"nextToken=Zq2Lm7Vx4\nPAGE_TOKEN=Zq2Lm7Vx4\nsync.token=Zq2Lm7Vx4\nContinuation-Token=Zq2Lm7Vx4"_s },
    MaskCase { "key_word_followed_by_more", u"password_hash=Zq2Lm7Vx4\ntoken_type=bearer2x\nsecret_file=Zq2Lm7Vx4"_s,
        u"password_hash=Zq2Lm7Vx4\ntoken_type=bearer2x\nsecret_file=Zq2Lm7Vx4"_s },
    MaskCase { "type_annotation", u"password: String"_s, u"password: String"_s },
    MaskCase { "code_words", u"token = await"_s, u"token = await"_s },
    MaskCase { "function_call", u"password = getPass()"_s, u"password = getPass()"_s },
    MaskCase { "dotted_reference", u"secret = settings.API_SECRET"_s, u"secret = settings.API_SECRET"_s },
    MaskCase { "dotted_generated_value", u"token=ab12.Zq2Lm7Vx4Nc9Kd1Pf6Rg"_s, u"token={B}"_s },
    MaskCase { "short_number", u"pin_password=12345"_s, u"pin_password=12345"_s },
    MaskCase { "long_number", u"pin_password=123456"_s, u"pin_password={B}"_s },
    MaskCase { "repeated_digit", u"pin_password=111111"_s, u"pin_password=111111"_s },
    MaskCase { "value_equal_to_its_last_word", u"db_password=password2\nAPI_TOKEN=token"_s,
        u"db_password={B}\nAPI_TOKEN=token"_s },
    MaskCase { "value_equal_to_its_key", u"mysecret=MySecret"_s, u"mysecret=MySecret"_s },
    MaskCase { "path_value", u"ssh_key=~/.ssh/id_rsa\nSECRET_KEY=./keys/app"_s,
        u"ssh_key=~/.ssh/id_rsa\nSECRET_KEY=./keys/app"_s },
    MaskCase { "absolute_path_value",
        u"SECRET_KEY=/etc/app/keys/signing\nprivate_key = /Users/JohnDoe/Keys/DeployKey"_s,
        u"SECRET_KEY=/etc/app/keys/signing\nprivate_key = /Users/JohnDoe/Keys/DeployKey"_s },
    // Base64 holds "/" as a digit: about one AWS secret key in 64 begins with it.
    MaskCase { "base64_key_beginning_with_a_slash",
        u"aws_secret_access_key = /ivel7Oy+B3gWhEgT2vRiF5iKuT1qWfL0tL6uP3j\n"
        "aws_secret_access_key = /v4Iu+W7zV/pJj3Ob1AqBv8AiHc9LrYf7Kp9Za0Ef"_s,
        u"aws_secret_access_key = {B}\naws_secret_access_key = {B}"_s },
    MaskCase { "commented_unquoted_value", u"# password=Zq2Lm7Vx4"_s, u"# password=Zq2Lm7Vx4"_s },
    MaskCase { "commented_word", u"# password = \"correcthorse\""_s, u"# password = \"correcthorse\""_s },
    MaskCase { "commented_random_value", u"// password = \"Zq2Lm7Vx4\""_s, u"// password = \"{B}\""_s },
    MaskCase { "shebang_is_not_a_comment", u"#!/bin/sh password=hunter22"_s, u"#!/bin/sh password=hunter22"_s },
    MaskCase { "quoted_sentence", u"\"password\": \"Enter your password here.\""_s,
        u"\"password\": \"Enter your password here.\""_s },
    MaskCase { "quoted_question", u"token: 'Do you have one?'"_s, u"token: 'Do you have one?'"_s },
    MaskCase { "quoted_passphrase", u"db_password = \"correct horse battery staple\""_s, u"db_password = \"{B}\""_s },
    MaskCase { "three_characters_quoted", u"password = \"abc\""_s, u"password = \"abc\""_s },
    MaskCase { "three_characters_unquoted", u"password=abc"_s, u"password=abc"_s },
    MaskCase { "four_characters", u"password=ab1c\npassword = \"ab1c\""_s, u"password={B}\npassword = \"{B}\""_s },
    MaskCase { "two_anchors_in_one_key", u"client_secret_key=Zq2Lm7Vx4"_s, u"client_secret_key={B}"_s },
    MaskCase { "walrus_and_arrow", u"token := \"Zq2Lm7Vx4\"\n'secret' => 'Hq3Lm8Zx2V',"_s,
        u"token := \"{B}\"\n'secret' => '{B}',"_s },
    MaskCase { "comparison_is_not_an_assignment", u"if password == Zq2Lm7Vx4"_s, u"if password == Zq2Lm7Vx4"_s },
    MaskCase { "powershell_env", u"$env:GITHUB_TOKEN=Zq2Lm7Vx4"_s, u"$env:GITHUB_TOKEN={B}"_s });

// One key and the kind expected for it. The key is written as it may stand in a text, so it can
// carry quotes, as "db-pass" does, or separators of several sorts.
struct KindCase {
    const char *name;
    QString key;
    // An empty optional means the key must not count as sensitive at all, which differs from being
    // sensitive with a general kind such as secret.
    std::optional<Kind> kind;
};

// The fixture holds no state; it only ties the parameter type to the suite.
class SensitiveKind : public ::testing::TestWithParam<KindCase> { };

// The end of the key decides, and a longer key word wins over a shorter one inside it.
// AWS_SECRET_ACCESS_KEY therefore gives awsSecretKey rather than a kind for a plain secret, and
// password_hash gives none, because the word password is not at its end.
TEST_P(SensitiveKind, FollowsTheLongestKeyWordTheKeyEndsWith)
{
    // Comparing optionals checks both questions at once: an empty one equals only another empty
    // one, so a key that wrongly gets any kind fails too.
    EXPECT_EQ(SecretScanner::sensitiveKind(GetParam().key), GetParam().kind);
}

// Several keys differ only in how the last word is set off. The word pass counts in userPass,
// where a capital starts it, but not in bypass; dsn counts in SENTRY_DSN but not in the glued
// sentrydsn. The words before it can change the result as well: authToken is a token,
// session_token is a cookie, and next_token has no kind.
INSTANTIATE_TEST_SUITE_P(Keys, SensitiveKind,
    ::testing::Values(KindCase { "password", u"DB_PASSWORD"_s, Kind::password },
        KindCase { "pwd", u"pwd"_s, Kind::password }, KindCase { "quoted", u"\"db-pass\""_s, Kind::password },
        KindCase { "bypass", u"bypass"_s, std::nullopt }, KindCase { "camel_pass", u"userPass"_s, Kind::password },
        KindCase { "dsn", u"SENTRY_DSN"_s, Kind::dsn }, KindCase { "glued_dsn", u"sentrydsn"_s, std::nullopt },
        KindCase { "client_secret", u"client.secret"_s, Kind::clientSecret },
        KindCase { "api_key", u"X-Api-Key"_s, Kind::apiKey }, KindCase { "master_key", u"MASTER_KEY"_s, Kind::apiKey },
        KindCase { "private_key", u"private_key"_s, Kind::privateKey },
        KindCase { "client_key_data", u"client-key-data"_s, Kind::privateKey },
        KindCase { "session_id", u"PHPSESSID"_s, std::nullopt },
        KindCase { "session_token", u"session_token"_s, Kind::cookie },
        KindCase { "cookie", u"auth_cookie"_s, Kind::cookie }, KindCase { "bearer", u"bearer"_s, Kind::token },
        KindCase { "auth_token", u"authToken"_s, Kind::token },
        KindCase { "secret_key_base", u"secret_key_base"_s, Kind::secret },
        KindCase { "credentials", u"GOOGLE_CREDENTIALS"_s, Kind::secret },
        KindCase { "aws_secret", u"AWS_SECRET_ACCESS_KEY"_s, Kind::awsSecretKey },
        KindCase { "aws_secret_lower", u"aws.secret"_s, Kind::awsSecretKey },
        KindCase { "next_token", u"next_token"_s, std::nullopt },
        KindCase { "password_hash", u"password_hash"_s, std::nullopt },
        KindCase { "only_separators", u"--"_s, std::nullopt }),
    [](const auto &info) { return caseName(info.param.name); });

// Separators split the key into pieces and the last piece is returned in lower case. The mask
// table shows a use for such a word: API_TOKEN=token is left alone because the value merely
// repeats it, while password2 under db_password is masked.
TEST(KeyValues, LastWordIsTheLowerCasedFinalPiece)
{
    EXPECT_EQ(SecretScanner::lastWord(u"DB_PASSWORD"_s), u"password"_s);
    // A separator at the end does not produce an empty last word; the piece before it is taken,
    // here key.
    EXPECT_EQ(SecretScanner::lastWord(u"api.key-"_s), u"key"_s);
    // With nothing but separators there is no piece to return, so the key comes back whole.
    EXPECT_EQ(SecretScanner::lastWord(u"__"_s), u"__"_s);
}

} // namespace
