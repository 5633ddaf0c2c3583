#include "ScannerTestSupport.h"

using Kind = SecretScanner::Kind;

namespace {

const QString notice = SecretScanner::privateKeyNotice.toString();
const QString body
    = u"MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7\nZq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8TqLmNzXc4Vb7Nm2Kd9Pf1R\n"_s;

QString block(const QString &label, const QString &content)
{
    return u"-----BEGIN "_s + label + u"-----\n"_s + content + u"-----END "_s + label + u"-----"_s;
}

TEST(PrivateKeys, OnlyTheBodyOfABlockIsReplaced)
{
    const QString text = u"key:\n"_s + block(u"RSA PRIVATE KEY"_s, body) + u"\ndone"_s;
    const auto result = SecretScanner().mask(text);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].kind, Kind::privateKey);
    EXPECT_EQ(result.findings[0].label, u"private key"_s);
    EXPECT_EQ(result.text,
        u"key:\n-----BEGIN RSA PRIVATE KEY-----\n"_s + notice + u"\n-----END RSA PRIVATE KEY-----\ndone"_s);
    expectSoundMasking(text);
}

TEST(PrivateKeys, AnIndentedBlockKeepsItsIndentation)
{
    const QString text = u"  tls.key: |\n    -----BEGIN EC PRIVATE KEY-----\n    MHcCAQEEIBq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3\n"
                         u"    Hb8TqLmNzXc4Vb7Nm2Kd9Pf1R\n    -----END EC PRIVATE KEY-----\n"_s;
    EXPECT_EQ(masked(text),
        u"  tls.key: |\n    -----BEGIN EC PRIVATE KEY-----\n    "_s + notice
            + u"\n    -----END EC PRIVATE KEY-----\n"_s);
}

TEST(PrivateKeys, WindowsLineBreaksAreKept)
{
    QString crlf = block(u"PRIVATE KEY"_s, body);
    crlf.replace(u"\n"_s, u"\r\n"_s);
    EXPECT_EQ(masked(crlf), u"-----BEGIN PRIVATE KEY-----\r\n"_s + notice + u"\r\n-----END PRIVATE KEY-----"_s);
}

TEST(PrivateKeys, AKeyInAStringLiteralStaysOnOneLine)
{
    QString literal = block(u"OPENSSH PRIVATE KEY"_s, body);
    literal.replace(u"\n"_s, u"\\n"_s);
    const QString text = u"const key = \""_s + literal + u"\";"_s;
    EXPECT_EQ(masked(text),
        u"const key = \"-----BEGIN OPENSSH PRIVATE KEY-----\\n"_s + notice
            + u"\\n-----END OPENSSH PRIVATE KEY-----\";"_s);
}

TEST(PrivateKeys, AKeyWhoseEndLineIsMissingLosesItsKeyLines)
{
    const QString text
        = u"-----BEGIN PRIVATE KEY-----\n  MIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n  Zq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8T\nmore text"_s;
    EXPECT_EQ(masked(text), u"-----BEGIN PRIVATE KEY-----\n  "_s + notice + u"\nmore text"_s);
    const QString escaped
        = u"\"-----BEGIN PRIVATE KEY-----\\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\\nZq2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8T"_s;
    EXPECT_EQ(masked(escaped), u"\"-----BEGIN PRIVATE KEY-----\\n"_s + notice);
}

TEST(PrivateKeys, ShortOrAlreadyMaskedBodiesAreLeftAlone)
{
    const QString shortBody = block(u"PRIVATE KEY"_s, u"  abcdefgh \n"_s);
    EXPECT_EQ(masked(shortBody), shortBody);
    const QString nineCharacters = block(u"PRIVATE KEY"_s, u"abcdefghi\n"_s);
    EXPECT_NE(masked(nineCharacters), nineCharacters);
    const QString maskedBefore = masked(block(u"PRIVATE KEY"_s, body));
    EXPECT_EQ(masked(maskedBefore), maskedBefore);
    const QString otherNotice = block(u"PRIVATE KEY"_s, u"\nsomething masked by Ombrel earlier\n"_s);
    EXPECT_EQ(masked(otherNotice), otherNotice);
}

TEST(PrivateKeys, OpenPgpArmorAndMismatchedLabelsAreBlocks)
{
    const QString pgp = u"-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQVYBGX2Lm7Vx4Nc9Kd1Pf6Rg0Ws5Yu3Hb8T\n=Zq2L\n"
                        u"-----END PGP PRIVATE KEY BLOCK-----"_s;
    EXPECT_EQ(masked(pgp),
        u"-----BEGIN PGP PRIVATE KEY BLOCK-----\n"_s + notice + u"\n-----END PGP PRIVATE KEY BLOCK-----"_s);
    const QString mixed = u"-----BEGIN ENCRYPTED PRIVATE KEY-----\n"_s + body + u"-----END PRIVATE KEY-----"_s;
    EXPECT_EQ(masked(mixed), u"-----BEGIN ENCRYPTED PRIVATE KEY-----\n"_s + notice + u"\n-----END PRIVATE KEY-----"_s);
}

TEST(PrivateKeys, ManyUnfinishedBeginLinesStillEndTheWalk)
{
    // Begin lines after the last end line are never searched to the end of the text again.
    QString text = block(u"PRIVATE KEY"_s, body) + u"\n"_s;
    for (int i = 0; i < 2000; ++i)
        text += u"-----BEGIN PRIVATE KEY----- x\n"_s;
    const auto result = SecretScanner().mask(text);
    EXPECT_EQ(result.findings.size(), 1u);
}

QUILLO_MASK_TABLE(UrlCredentials,
    MaskCase { "postgres", u"DATABASE=postgres://app:S3cr3tPw@db.internal:5432/app"_s,
        u"DATABASE=postgres://app:{B}@db.internal:5432/app"_s },
    MaskCase { "password_with_at_sign_is_masked_whole", u"postgres://app:p@ss@w0rd@db.internal/app"_s,
        u"postgres://app:{B}@db.internal/app"_s },
    MaskCase { "empty_user_name", u"redis://:Zq2Lm7Vx4@cache:6379/0"_s, u"redis://:{B}@cache:6379/0"_s },
    MaskCase { "ipv6_host", u"amqp://guest:Zq2Lm7Vx4@[::1]:5672"_s, u"amqp://guest:{B}@[::1]:5672"_s },
    MaskCase { "no_scheme_before_the_slashes", u"://user:Zq2Lm7Vx4@host"_s, u"://user:Zq2Lm7Vx4@host"_s },
    MaskCase {
        "placeholder_password", u"postgres://app:${DB_PASSWORD}@db/app"_s, u"postgres://app:${DB_PASSWORD}@db/app"_s },
    MaskCase { "host_must_follow_the_at_sign", u"ssh://git:Zq2Lm7Vx4@/repo"_s, u"ssh://git:Zq2Lm7Vx4@/repo"_s });

TEST(UrlCredentials, TheLabelNamesTheDatabaseByItsScheme)
{
    auto labelOf = [](const QString &text) {
        const auto findings = SecretScanner().scan(text);
        return findings.empty() ? QString() : findings.front().label;
    };
    EXPECT_EQ(labelOf(u"POSTGRESQL://a:Zq2Lm7Vx4@h/d"_s), u"Postgres password"_s);
    EXPECT_EQ(labelOf(u"postgresql+asyncpg://a:Zq2Lm7Vx4@h/d"_s), u"Postgres password"_s);
    EXPECT_EQ(labelOf(u"mysql+pymysql://a:Zq2Lm7Vx4@h/d"_s), u"MySQL password"_s);
    EXPECT_EQ(labelOf(u"mongodb+srv://a:Zq2Lm7Vx4@h/d"_s), u"MongoDB password"_s);
    EXPECT_EQ(labelOf(u"rediss://a:Zq2Lm7Vx4@h"_s), u"Redis password"_s);
    EXPECT_EQ(labelOf(u"amqps://a:Zq2Lm7Vx4@h"_s), u"RabbitMQ password"_s);
    EXPECT_EQ(labelOf(u"https://a:Zq2Lm7Vx4@h"_s), u"password in URL"_s);
    // Only the last 24 units before "://" are read as the scheme.
    EXPECT_EQ(labelOf(u"xxxxxxxxxxxxxxxxxxxxxpostgres://a:Zq2Lm7Vx4@h"_s), u"password in URL"_s);
    EXPECT_EQ(labelOf(u"xxxxxxxxxxxxxxxxpostgres://a:Zq2Lm7Vx4@h"_s), u"password in URL"_s);
    EXPECT_EQ(SecretScanner().scan(u"postgres://a:Zq2Lm7Vx4@h"_s).front().kind, Kind::urlPassword);
}

QUILLO_MASK_TABLE(ConnectionStrings,
    MaskCase { "sql_server",
        u"Server=tcp:db.example.net,1433;Initial Catalog=app;User ID=app;Password=Zq2Lm7Vx4Nc;Encrypt=True;"_s,
        u"Server=tcp:db.example.net,1433;Initial Catalog=app;User ID=app;Password={B};Encrypt=True;"_s },
    MaskCase { "pwd_with_spaces_around", u"Driver={ODBC};Server=db;Uid=app;Pwd=  Zq2Lm7 ;"_s,
        u"Driver={ODBC};Server=db;Uid=app;Pwd=  {B} ;"_s },
    MaskCase { "quoted_in_code", u"var cs = \"Host=db;Database=app;Username=app;Password=Zq2Lm7Vx4Nc\";"_s,
        u"var cs = \"Host=db;Database=app;Username=app;Password={B}\";"_s },
    MaskCase { "too_short", u"Server=db;Password=ab;"_s, u"Server=db;Password=ab;"_s },
    MaskCase { "placeholder", u"Server=db;Password=<password>;"_s, u"Server=db;Password=<password>;"_s });

TEST(ConnectionStrings, APasswordPairOnlyCountsInsideAConnectionString)
{
    // Without a semicolon, or without another connection-string key, this pass leaves the pair;
    // the key-value pass then decides (here: prose before the key, so nothing is masked).
    EXPECT_EQ(masked(u"the Server=db Password=Zq2Lm7Vx4Nc"_s), u"the Server=db Password=Zq2Lm7Vx4Nc"_s);
    EXPECT_EQ(masked(u"note; password=Zq2Lm7Vx4Nc; done"_s), u"note; password=Zq2Lm7Vx4Nc; done"_s);
}

QUILLO_MASK_TABLE(Headers,
    MaskCase { "bearer_in_curl", u"curl -H \"Authorization: Bearer Zq2Lm7Vx4Nc9Kd1Pf6Rg0\" https://api.example.net"_s,
        u"curl -H \"Authorization: Bearer {B}\" https://api.example.net"_s },
    MaskCase { "basic", u"authorization: Basic dXNlcjpaCTJMbTdWeDQ="_s, u"authorization: Basic {B}"_s },
    MaskCase { "json_header", u"{\"Authorization\": \"token Zq2Lm7Vx4Nc9Kd1Pf6Rg0\"}"_s,
        u"{\"Authorization\": \"token {B}\"}"_s },
    MaskCase { "no_scheme", u"Authorization: Zq2Lm7Vx4Nc9Kd1Pf6Rg0"_s, u"Authorization: {B}"_s },
    MaskCase { "scheme_word_only", u"Authorization: Bearer"_s, u"Authorization: Bearer"_s },
    MaskCase { "scheme_word_then_quote", u"\"Authorization\": \"Bearer\","_s, u"\"Authorization\": \"Bearer\","_s },
    MaskCase { "five_characters", u"Authorization: abcde"_s, u"Authorization: abcde"_s },
    MaskCase {
        "word_glued_before", u"xAuthorization: Zq2Lm7Vx4Nc9Kd1Pf6Rg0"_s, u"xAuthorization: Zq2Lm7Vx4Nc9Kd1Pf6Rg0"_s },
    MaskCase { "code_expression", u"Authorization: getToken()"_s, u"Authorization: getToken()"_s },
    MaskCase { "type_name", u"authorization: String"_s, u"authorization: String"_s },
    MaskCase { "bare_bearer_token", u"use bearer Zq2Lm7Vx4Nc9Kd1Pf6Rg0== here"_s, u"use bearer {B} here"_s },
    MaskCase { "cookie_pairs_become_one_mask", u"Cookie: sid=Zq2Lm7Vx4; theme=dark\nnext"_s, u"Cookie: {B}\nnext"_s },
    MaskCase { "set_cookie", u"Set-Cookie: session=Zq2Lm7Vx4Nc; Path=/; HttpOnly"_s, u"Set-Cookie: {B}"_s },
    MaskCase { "short_cookie", u"Cookie: a=b"_s, u"Cookie: a=b"_s });

} // namespace
