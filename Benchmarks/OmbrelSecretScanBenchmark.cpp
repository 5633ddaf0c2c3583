// How long a paste waits for the secret scanner. Goals: 64 KB of mixed source under 5 ms, 1 MB
// of code under 80 ms, each adversarial input under 10 ms, and 1 MB of any repeated pattern
// (one long line of assignments whose values run into each other, a character that folds to
// ASCII letters before it, glued options, one run of key characters) under 100 ms. "Mixed source" is ordinary code in
// several languages with a secret every few kilobytes; the secret-dense inputs hold one on nearly
// every line, the worst case for the gates that keep most expressions from running.
#include "SecretScanner.h"

#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QString fixture(const char *name)
{
    QFile file(QStringLiteral(QUILLO_FIXTURES "/Ombrel/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return QString::fromUtf8(file.readAll());
}

QString repeatedTo(const QString &piece, qsizetype size)
{
    QString out;
    out.reserve(size + piece.size());
    while (out.size() < size)
        out += piece;
    out.truncate(size);
    return out;
}

QString minifiedJson()
{
    // One line of just under 1,000,000 units, with five sensitive members in every record.
    QString out = QStringLiteral("{\"users\":[");
    QRandomGenerator random(7);
    for (int i = 0; out.size() < 999000; ++i) {
        const QString id = QString::number(random.generate64(), 36);
        out += QStringLiteral("{\"id\":%1,\"name\":\"user%1\",\"email\":\"user%1@shop.internal\",\"password\":\"Pw%2\","
                              "\"api_key\":\"ak_%2x\",\"accessToken\":\"tok%2Z9\",\"client_secret\":\"cs%2Q\","
                              "\"sessionId\":\"s%2Y\",\"theme\":\"dark\",\"tags\":[\"a\",\"b\"]},")
                   .arg(i)
                   .arg(id);
    }
    out += QStringLiteral("{}]}");
    return out;
}

QString base64Megabyte()
{
    QByteArray bytes(740000, Qt::Uninitialized);
    QRandomGenerator random(11);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64());
}

QString adversarialLogfmt()
{
    // Thirty items whose quoted values each read two ways, a word that spoils the line, then a
    // key: deciding whether the key stands in a configuration place must not explore 2^30 ways.
    QString line;
    for (int i = 0; i < 30; ++i)
        line += QStringLiteral("k%1=\"v w%1=\" ").arg(i);
    return line + QStringLiteral("oops token=Zq2Lm7Vx4Nc9");
}

QString manyOpenKeys()
{
    // Begin lines without end lines, and one complete block at the start.
    QString out
        = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----\n");
    while (out.size() < 64 * 1024)
        out += QStringLiteral("-----BEGIN RSA PRIVATE KEY----- x\n");
    return out;
}

QString keyWordRun()
{
    // One long identifier full of anchor words and no assignment.
    return repeatedTo(QStringLiteral("passkeytokensecret_"), 64 * 1024);
}

void scan(benchmark::State &state, const QString &text)
{
    const SecretScanner scanner;
    scanner.mask(text); // the expressions and tables are built on first use
    for (auto _ : state)
        benchmark::DoNotOptimize(scanner.mask(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void BM_MixedSource64KB(benchmark::State &state)
{
    static const QString text = repeatedTo(fixture("plain-source.txt"), 64 * 1024);
    scan(state, text);
}

void BM_Code1MB(benchmark::State &state)
{
    static const QString text = repeatedTo(fixture("plain-source.txt"), 1000000);
    scan(state, text);
}

void BM_SecretDenseSource64KB(benchmark::State &state)
{
    static const QString text = repeatedTo(fixture("mixed-source.txt"), 64 * 1024);
    scan(state, text);
}

void BM_SecretDenseCode1MB(benchmark::State &state)
{
    static const QString text = repeatedTo(fixture("mixed-source.txt"), 1000000);
    scan(state, text);
}

void BM_MinifiedJson1MB(benchmark::State &state)
{
    static const QString text = minifiedJson();
    scan(state, text);
}

void BM_Base64OneLine1MB(benchmark::State &state)
{
    static const QString text = base64Megabyte();
    scan(state, text);
}

void BM_AdversarialLogfmtLine(benchmark::State &state)
{
    static const QString text = adversarialLogfmt();
    scan(state, text);
}

void BM_AdversarialOpenKeys64KB(benchmark::State &state)
{
    static const QString text = manyOpenKeys();
    scan(state, text);
}

void BM_AdversarialKeyWordRun64KB(benchmark::State &state)
{
    static const QString text = keyWordRun();
    scan(state, text);
}

// One line of a piece written again and again, cut to the benchmark's size: every key's value
// runs on to the end of the line, or its prefix holds everything before it.
void BM_Repeated(benchmark::State &state, const QString &piece)
{
    const QString text = repeatedTo(piece, state.range(0));
    scan(state, text);
}

QString pipeLogLine()
{
    return QStringLiteral("ts=2026-12-17T07:00:00Z|level=info|user=bob|password=Zq2Lm7Vx4|token=Hq3Lm8Zx2Vb|");
}

// A character that folds to ASCII letters (here a ligature and a Kelvin sign) sends the
// any-case expressions to the whole text; a long run of key characters then follows.
void BM_FoldingBeforeKeyRun(benchmark::State &state)
{
    QString text = QStringLiteral("con\uFB01g \u212A\n");
    text += repeatedTo(QStringLiteral("passkeytokensecret_"), state.range(0) - 64);
    text += QStringLiteral("\nDB_PASSWORD=Zq2Lm7Vx4Nc9\n");
    scan(state, text);
}

} // namespace

BENCHMARK_CAPTURE(BM_Repeated, PasswordAssign, QStringLiteral("password="))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, SecretKeyAssign, QStringLiteral("secret_key="))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, TokenFlag, QStringLiteral("--token="))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, ConnectionPassword, QStringLiteral("Password=x;"))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, PipeLogLine, pipeLogLine())
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, PasswordColon, QStringLiteral("password: "))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
// The same, with a placeholder mark at the end that every value holds, so that none is masked.
void BM_RepeatedThenPlaceholder(benchmark::State &state, const QString &piece)
{
    const QString text = repeatedTo(piece, state.range(0) - 4) + QStringLiteral("xxxx");
    scan(state, text);
}
BENCHMARK_CAPTURE(BM_RepeatedThenPlaceholder, PasswordAssign, QStringLiteral("password="))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedThenPlaceholder, TokenFlag, QStringLiteral("--token="))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldingBeforeKeyRun)->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same, after a character that folds to ASCII letters in any case (a Kelvin sign to "k", a
// sharp s to "ss"), which the expressions matched in any case must take into account.
void BM_RepeatedAfter(benchmark::State &state, const QString &head, const QString &piece)
{
    const QString text = head + repeatedTo(piece, state.range(0) - head.size());
    scan(state, text);
}
BENCHMARK_CAPTURE(BM_Repeated, MysqlGluedOption, QStringLiteral("mysql -p"))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedAfter, KelvinThenPasswordAssign, QStringLiteral("\u212A"), QStringLiteral("password="))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedAfter, SharpSThenPasswordAssign, QStringLiteral("\u00DF "), QStringLiteral("password="))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, LongSKeyText, QStringLiteral("\u017Fecret_key"))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, CookieNames, QStringLiteral("cookie:"))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, JwtHeads, QStringLiteral("eyJ"))->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, OpenAIKeyRun, QStringLiteral("sk-proj-"))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Lines of keys, each as wide as the widest: every one may be the tail of the one above.
BENCHMARK_CAPTURE(BM_Repeated, FullWidthKeyLines, QStringLiteral("sk-proj-abcdefghijklmnopqrstuvwxyz0123456789\n"))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repeated, QuotedValues, QStringLiteral("token='"))
    ->Arg(64 * 1024)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A terminal's copy of 1 MB of exports, each key wrapped at 80 columns: every tail is masked.
QString wrappedKeys()
{
    QString out;
    QRandomGenerator random(13);
    for (int i = 0; out.size() < 999000; ++i) {
        QString key = QStringLiteral("sk-proj-");
        while (key.size() < 150)
            key += QString::number(random.generate64(), 36);
        const QString line = QStringLiteral("$ export OPENAI_API_KEY_%1=%2").arg(i).arg(key);
        for (qsizetype at = 0; at < line.size(); at += 80)
            out += line.mid(at, 80) + QLatin1Char('\n');
    }
    out.truncate(999000);
    return out;
}

// 1 MB of passwords, each found once and written again inside escaped JSON.
QString repeatedValues()
{
    QString out;
    QRandomGenerator random(17);
    for (int i = 0; out.size() < 999000; ++i) {
        const QString value = QString::number(random.generate64(), 36) + QStringLiteral("\"Q\\x");
        out += QStringLiteral("DB_PASSWORD_%1='%2'\n").arg(i).arg(value);
        out += QStringLiteral("{\"SecretString\":\"{\\\"password\\\":\\\"%1\\\"}\"}\n")
                   .arg(QString(value).replace(QStringLiteral("\\"), QStringLiteral("\\\\\\\\"))
                            .replace(QStringLiteral("\""), QStringLiteral("\\\\\\\"")));
    }
    out.truncate(999000);
    return out;
}

void BM_WrappedKeys1MB(benchmark::State &state)
{
    static const QString text = wrappedKeys();
    scan(state, text);
}

void BM_RepeatedValues1MB(benchmark::State &state)
{
    static const QString text = repeatedValues();
    scan(state, text);
}
BENCHMARK(BM_WrappedKeys1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedValues1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedSource64KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Code1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecretDenseSource64KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecretDenseCode1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinifiedJson1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64OneLine1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdversarialLogfmtLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdversarialOpenKeys64KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdversarialKeyWordRun64KB)->Unit(benchmark::kMillisecond);
