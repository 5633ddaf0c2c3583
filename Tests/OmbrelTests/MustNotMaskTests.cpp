// Text that looks like secrets but is not: it must pass unchanged.
#include "ScannerTestSupport.h"

namespace {

// A named text that serves as both input and expected output. The name becomes part of the test
// name, so it must be unique in the suite.
struct PlainCase {
    const char *name;
    QString text;
};

class MustNotMask : public ::testing::TestWithParam<PlainCase> { };

// A text may hold several lines, and they are scanned together in one call. A single finding in
// any of them fails the whole case.
TEST_P(MustNotMask, PassesUnchanged)
{
    const auto result = SecretScanner().mask(GetParam().text);
    // On failure the masked text is printed, which shows which part was taken for a secret. The
    // check does not stop the test, so the comparison below still runs.
    EXPECT_TRUE(result.findings.empty()) << "masked: " << result.text.toStdString();
    // Checked apart from the findings, so that a change to the text with no finding reported is
    // caught too.
    EXPECT_EQ(result.text, GetParam().text);
}

// The cases resist masking for different reasons. Some have random-looking values under harmless
// names, such as the 40 hex digits after "commit". Others have a sensitive key whose value is no
// secret, such as DB_PASSWORD=${DB_PASSWORD} or password = getPass(). In the pagination case the
// names end in Token, yet they mark a position in a list.
INSTANTIATE_TEST_SUITE_P(Texts, MustNotMask,
    ::testing::Values(
        PlainCase {
            "uuids", u"id: 3f2b8c1e-9d4a-4e7b-8a6f-1c2d3e4f5a6b\nrequest_id=550e8400-e29b-41d4-a716-446655440000"_s },
        PlainCase { "git_shas",
            u"commit 4b825dc642cb6eb9a060e54bf8d69288fbee4904\nMerge: a1b2c3d e4f5a6b\nsha=da39a3ee5e6b4b0d3255bfef95601890afd80709"_s },
        PlainCase { "hashes",
            u"sha256sum: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  file.tar.gz\n"
            u"md5 d41d8cd98f00b204e9800998ecf8427e"_s },
        PlainCase { "integrity_strings",
            u"\"integrity\": "
            u"\"sha512-z4PhNX7vuL3xVChQ1m2AB9Yg5AULVxXcg/SpIdNs6c5H0NE8XYXysP+DGNKHfuwvY7kxvUR+xEdzU5hxuXKpw==\",\n"
            u"<script src=\"app.js\" integrity=\"sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=\"></script>"_s },
        PlainCase { "data_uri_image",
            u"<img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==\">"_s },
        PlainCase { "placeholders",
            u"password: <password>\nDB_PASSWORD=${DB_PASSWORD}\napiKey: {{ .Values.apiKey }}\nSECRET_KEY=changeme\n"
            u"token = \"YOUR_TOKEN_HERE\"\npassword=********"_s },
        PlainCase { "references",
            u"password = getPass()\nsecret = settings.API_SECRET\ntoken = os.environ[\"TOKEN\"]\n"
            u"const apiKey = process.env.API_KEY;\napi_key: ${{ secrets.API_KEY }}"_s },
        PlainCase { "shortcut_key_names",
            u"{ \"key\": \"ctrl+shift+down\", \"command\": \"editor.action.copyLinesDownAction\" },\n"
            u"{ \"key\": \"cmd+k cmd+s\", \"when\": \"editorFocus\" }"_s },
        PlainCase { "type_declarations",
            u"struct Login { password: String, token: Option<Token> }\nlet secret: SecretStr\n"
            u"def login(password: str, api_key: Optional[str] = None):"_s },
        PlainCase { "prose",
            u"Set the password to something strong. The token expires in an hour; the secret lives in the vault."_s },
        PlainCase { "url_without_credentials", u"https://example.net/login?next=/home\ngit@github.com:org/repo.git"_s },
        PlainCase { "pagination",
            u"{\"nextPageToken\": \"CiAKGjBpNDd2Nmp2Zml2cXRwYjBpOXA\", \"syncToken\": \"CPDAlvWDx70CEPDAlvWDx70CGAU\"}"_s },
        PlainCase { "css_and_code",
            u"a::after { content: '->'; }\nint key = map.get(key);\nfor (auto &[key, value] : items) {}"_s },
        PlainCase { "ssh_known_hosts",
            u"github.com ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl"_s }),
    [](const auto &info) { return caseName(info.param.name); });

} // namespace
