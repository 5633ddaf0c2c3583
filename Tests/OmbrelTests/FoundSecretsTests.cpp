// A secret the scanner has found is masked wherever it stands: again further on, inside escaped
// JSON, on the next line of a terminal that wrapped it, behind a byte-order mark. Prose that
// speaks of an option is left as written. Adversarial pastes are read to their end.
#include "ScannerTestSupport.h"

using Kind = SecretScanner::Kind;

namespace {

// A key of 164 characters, and a terminal 80 columns wide that wraps it after the prompt.
const QString longKey = u"sk-proj-"_s + QString(u"Zq2Lm7Vx4Nc9Hq3Rt8Wy5Pk1"_s).repeated(6) + u"AbCdEfGhIjKlMnOpQrStUv"_s;

QString wrappedAt(const QString &line, qsizetype columns)
{
    QString out;
    for (qsizetype at = 0; at < line.size(); at += columns)
        out += line.mid(at, columns) + u"\n"_s;
    return out;
}

} // namespace

QUILLO_MASK_TABLE(FoundValuesEverywhere,
    MaskCase { "SameValueLaterInProse", u"DB_PASSWORD=Zq2Lm7Vx4Nc9\nthen log in with Zq2Lm7Vx4Nc9 as admin\n"_s,
        u"DB_PASSWORD={B}\nthen log in with {B} as admin\n"_s },
    MaskCase { "LastAppliedConfiguration",
        uR"(kind: Secret
stringData:
  password: Zq2Lm7Vx4Nc9
metadata:
  annotations:
    kubectl.kubernetes.io/last-applied-configuration: |
      {"apiVersion":"v1","kind":"Secret","stringData":{"password":"Zq2Lm7Vx4Nc9"}}
)"_s,
        uR"(kind: Secret
stringData:
  password: {B}
metadata:
  annotations:
    kubectl.kubernetes.io/last-applied-configuration: |
      {"apiVersion":"v1","kind":"Secret","stringData":{"password":"{B}"}}
)"_s },
    // The value holds a quote and a backslash: inside the escaped JSON they are escaped too.
    MaskCase { "SecretStringEscaped",
        uR"(DB_PASSWORD='Zq2"Lm7\Vx4'
{"Name":"prod/db","SecretString":"{\"username\":\"app\",\"password\":\"Zq2\\\"Lm7\\\\Vx4\"}"})"_s,
        uR"(DB_PASSWORD='{B}'
{"Name":"prod/db","SecretString":"{\"username\":\"app\",\"password\":\"{B}\"}"})"_s },
    // Only whole words: the value inside a longer word is another word.
    MaskCase { "NotInsideALongerWord", u"password=hunter22\nhunter22x and xhunter22 stay\n"_s,
        u"password={B}\nhunter22x and xhunter22 stay\n"_s });

QUILLO_MASK_TABLE(WrappedKeys,
    MaskCase { "KeyWrappedAtTheColumn", wrappedAt(u"export OPENAI_API_KEY="_s + longKey, 80) + u"$ echo done\n"_s,
        u"export OPENAI_API_KEY=sk-proj-{B}\n$ echo done\n"_s },
    MaskCase { "WrappedInsideQuotes",
        wrappedAt(u"curl -H \"Authorization: Bearer "_s + longKey + u"\" https://api.example.net/v1/models"_s, 80),
        u"curl -H \"Authorization: Bearer sk-proj-{B}\" https://api.example.net/v1/models\n"_s },
    // The line is not the widest of the paste, so no terminal wrapped it there.
    MaskCase { "NarrowerThanThePasteIsNotWrapped",
        u"OPENAI_API_KEY=sk-proj-Zq2Lm7Vx4Nc9Hq3Rt8Wy5Pk1Bd6Fg0Jm2NsAbCdEf\n1234abcd\n"_s
            + QString(100, u'=') + u"\n"_s,
        u"OPENAI_API_KEY=sk-proj-{B}\n1234abcd\n"_s + QString(100, u'=') + u"\n"_s },
    // An ordinary word on the next line is not the rest of a key.
    MaskCase { "AWordOnTheNextLineStays", u"OPENAI_API_KEY=sk-proj-Zq2Lm7Vx4Nc9Hq3Rt8Wy5Pk1Bd6Fg0Jm2NsAbCdEfGh\nDone\n"_s,
        u"OPENAI_API_KEY=sk-proj-{B}\nDone\n"_s },
    MaskCase { "AnIndentedNextLineStays",
        u"OPENAI_API_KEY=sk-proj-Zq2Lm7Vx4Nc9Hq3Rt8Wy5Pk1Bd6Fg0Jm2NsAbCdEfGh\n  x9 = 1\n"_s,
        u"OPENAI_API_KEY=sk-proj-{B}\n  x9 = 1\n"_s },
    MaskCase { "AnAssignmentOnTheNextLineStays",
        u"OPENAI_API_KEY=sk-proj-Zq2Lm7Vx4Nc9Hq3Rt8Wy5Pk1Bd6Fg0Jm2NsAbCdEfGh\nDEBUG1=true\n"_s,
        u"OPENAI_API_KEY=sk-proj-{B}\nDEBUG1=true\n"_s });

QUILLO_MASK_TABLE(ByteOrderMark,
    MaskCase { "BeforeAnAssignment", u"\uFEFFDB_PASSWORD=Zq2Lm7Vx4Nc9\nAPP_ENV=prod\n"_s,
        u"\uFEFFDB_PASSWORD={B}\nAPP_ENV=prod\n"_s },
    MaskCase { "BeforeAYamlPair", u"\uFEFF- name: DB_PASSWORD\n  value: Zq2Lm7Vx4Nc9\n"_s,
        u"\uFEFF- name: DB_PASSWORD\n  value: {B}\n"_s },
    MaskCase { "AloneIsNothing", u"\uFEFF"_s, u"\uFEFF"_s });

QUILLO_MASK_TABLE(OptionsInProse,
    MaskCase { "DockersOwnWarning",
        u"WARNING! Using --password via the CLI is insecure. Use --password-stdin.\n"_s,
        u"WARNING! Using --password via the CLI is insecure. Use --password-stdin.\n"_s },
    MaskCase { "OptionOrShortForm", u"Pass --password or -p to give the password.\n"_s,
        u"Pass --password or -p to give the password.\n"_s },
    MaskCase { "OptionThenItsNoun", u"The --token flag is deprecated; set --api-key instead.\n"_s,
        u"The --token flag is deprecated; set --api-key instead.\n"_s },
    MaskCase { "OptionToTheCommand", u"Give --secret to the command, with --token as well.\n"_s,
        u"Give --secret to the command, with --token as well.\n"_s },
    // Commands keep their values masked.
    MaskCase { "SpacedValue", u"docker login --password hunter2x -u bob registry.local\n"_s,
        u"docker login --password {B} -u bob registry.local\n"_s },
    MaskCase { "EqualsValue", u"app --password=via\n"_s, u"app --password={B}\n"_s },
    MaskCase { "QuotedValue", u"app --token \"via\"\n"_s, u"app --token \"{B}\"\n"_s },
    MaskCase { "GluedMysqlPassword", u"mysql -u root -pHunter2x shop\n"_s, u"mysql -u root -p{B} shop\n"_s });

// A ConfigMap beside the Secret that holds the same value: the value is the secret's, wherever
// it stands.
TEST(FoundValuesEverywhere, TheSecretsValueInAConfigMapBesideIt)
{
    const QString text = u"kind: Secret\ndata:\n  username: YWRtaW4xMjM=\n---\nkind: ConfigMap\ndata:\n  copy: YWRtaW4xMjM=\n  other: dGVhbQ==\n"_s;
    EXPECT_EQ(masked(text),
        withBullets(u"kind: Secret\ndata:\n  username: {B}\n---\nkind: ConfigMap\ndata:\n  copy: {B}\n  other: dGVhbQ==\n"_s));
    const auto findings = SecretScanner().mask(text).findings;
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[1].kind, Kind::kubernetesSecret);
    EXPECT_EQ(findings[1].label, u"Kubernetes secret"_s);
}

// Pastes without spaces that once took time growing with the square of their length: each is
// read to its end (no expression stops at its step limit) and masks what it holds.
TEST(AdversarialPastes, AreReadToTheEnd)
{
    auto repeated = [](const QString &piece, qsizetype size) {
        QString out;
        while (out.size() < size)
            out += piece;
        return out.left(size);
    };
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        { "mysql -p repeated", repeated(u"mysql -p"_s, 200000) },
        { "Kelvin sign before password=", u"\u212A"_s + repeated(u"password="_s, 200000) },
        { "sharp s before password=", u"\u00DF"_s + repeated(u"password="_s, 200000) },
        { "long s key text", repeated(u"\u017Fecret_key"_s, 200000) },
        { "Kelvin sign before a key run", kelvinBeforeKeyRun() },
        { "placeholder at the end", u"\u00DF "_s + repeated(u"password="_s, 200000) + u"xxxx"_s },
    };
    for (const auto &c : cases) {
        const auto result = SecretScanner().mask(c.text);
        EXPECT_TRUE(result.complete) << c.name;
        expectSoundMasking(c.text);
    }
}
