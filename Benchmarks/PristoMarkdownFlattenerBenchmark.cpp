#include "MarkdownFlattener.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// An AI chat answer of 100,000 characters: headings, bold words, lists, links, code spans, quotes,
// rules and fenced code, as chat apps produce them.
QString chatAnswer()
{
    const QString section = QStringLiteral(
        "## Step %1: cleaning the copy\n"
        "\n"
        "The **clipboard watcher** reads each new copy and hands it to the passes. Read the "
        "[design notes](https://example.com/notes/%1) and the `TextCleaner` docs first.\n"
        "\n"
        "- **Padding**: trailing spaces go \u2014 always.\n"
        "- *Margins* are removed when every line shares them.\n"
        "- Links lose `utm_` parameters, see [the list](https://example.com/list?id=%1).\n"
        "\n"
        "```python\n"
        "def clean(text):\n"
        "    return text.strip()\n"
        "```\n"
        "\n"
        "> Nothing leaves the machine.\n"
        "\n"
        "---\n"
        "\n");
    QString text;
    for (int i = 1;; ++i) {
        const QString next = section.arg(i);
        if (text.size() + next.size() > 100000)
            break;
        text += next;
    }
    return text.leftJustified(100000, QLatin1Char('x'), true);
}

void flatten(benchmark::State &state, const QString &text, bool expectResult)
{
    const MarkdownFlattener flattener{true};
    for (auto _ : state) {
        auto result = flattener.flatten(text);
        if (result.has_value() != expectResult)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(result);
    }
}

void BM_ChatAnswer100000(benchmark::State &state)
{
    static const QString text = chatAnswer();
    flatten(state, text, true);
}

// Inputs on which the plain link and bold patterns backtrack: "[" 100,000 times (no Markdown, so
// only the survey runs), the same behind two headings (so every pass runs), "**a" repeated, and
// links whose address never closes.
void BM_OpenBrackets100000(benchmark::State &state)
{
    static const QString text(100000, QLatin1Char('['));
    flatten(state, text, false);
}

void BM_OpenBracketsAfterHeadings(benchmark::State &state)
{
    static const QString text = QStringLiteral("# A\n# B\n") + QString(100000 - 8, QLatin1Char('['));
    flatten(state, text, true);
}

void BM_BoldOpeners(benchmark::State &state)
{
    static const QString text = QStringLiteral("**a").repeated(33333);
    flatten(state, text, true);
}

void BM_UnclosedLinks(benchmark::State &state)
{
    static const QString text = QStringLiteral("# A\n# B\n") + QStringLiteral("[a](https://x").repeated(7000);
    flatten(state, text, true);
}

} // namespace

BENCHMARK(BM_ChatAnswer100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBrackets100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBracketsAfterHeadings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoldOpeners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedLinks)->Unit(benchmark::kMillisecond);
