/*
 * Measures how long TextCleaner takes at low confidence on two large generated texts, one a mixed
 * screen capture and one a single wrapped paragraph. Both draw on the same word list through a
 * counter carried from row to row, with no randomness, so each run cleans identical text. Each
 * benchmark builds its text once and hands it to a shared loop that times the cleaning alone.
 */
#include "TextCleaner.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

namespace {

const QStringList words{QStringLiteral("the"),     QStringLiteral("cleaner"), QStringLiteral("removes"),
                        QStringLiteral("padding"), QStringLiteral("from"),    QStringLiteral("every"),
                        QStringLiteral("line"),    QStringLiteral("and"),     QStringLiteral("glues"),
                        QStringLiteral("wrapped"), QStringLiteral("screen"),  QStringLiteral("lines"),
                        QStringLiteral("back"),    QStringLiteral("together"), QStringLiteral("quickly")};

// Words filling at most `width` characters, starting at word `seed`.
QString wordsUpTo(int width, int &seed)
{
    QString line;
    while (true) {
        const QString &word = words[seed % words.size()];
        // The word that does not fit is left for the next call, as the seed moves only past words
        // taken. With width 12 and seed 0 the line is "the cleaner" (11); "removes" would make 19,
        // so the seed stays at 2.
        if (line.size() + (line.isEmpty() ? 0 : 1) + word.size() > width)
            return line;
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += word;
        ++seed;
    }
}

// About 500 KB of a coding assistant's screen: every line padded to 120 columns behind a margin of
// two, with status markers, framed boxes and plain output.
QString paddedCapture()
{
    QString text;
    int seed = 0;
    for (int line = 0; text.size() < 500 * 1024; ++line) {
        QString row;
        switch (line % 12) {
        case 0:
            row = QStringLiteral("\u23FA ") + wordsUpTo(100, seed);
            break;
        case 5:
            row = QStringLiteral("\u256D") + QString(110, QChar(0x2500)) + QStringLiteral("\u256E");
            break;
        case 6:
            // The words stop at 100 but are padded to 108, so the row is 112 wide like the box's
            // top and bottom (1 + 110 + 1) and the right border lines up.
            row = QStringLiteral("\u2502 ") + wordsUpTo(100, seed).leftJustified(108) + QStringLiteral(" \u2502");
            break;
        case 7:
            row = QStringLiteral("\u2570") + QString(110, QChar(0x2500)) + QStringLiteral("\u256F");
            break;
        default:
            row = QStringLiteral("  ") + wordsUpTo(60 + line % 40, seed);
            break;
        }
        // No row is longer than 120 with its margin, so each adds exactly 121 characters.
        text += (QStringLiteral("  ") + row).leftJustified(120) + QLatin1Char('\n');
    }
    return text;
}

// One paragraph word-wrapped by the terminal over 6,000 screen lines of 80 columns, each padded.
QString wrappedParagraph()
{
    QString text;
    int seed = 0;
    for (int line = 0; line < 6000; ++line)
        text += (QStringLiteral("  ") + wordsUpTo(76, seed)).leftJustified(80) + QLatin1Char('\n');
    return text;
}

void cleanCapture(benchmark::State &state, const QString &text)
{
    const TextCleaner cleaner{true};
    for (auto _ : state) {
        auto result = cleaner.clean(text, TextCleaner::Confidence::Low);
        // An empty result stops the benchmark with an error, so a text left uncleaned cannot pass
        // for a fast run.
        if (!result)
            state.SkipWithError("nothing cleaned");
        benchmark::DoNotOptimize(result);
    }
    // Counted in UTF-8, where each frame character takes three bytes, so the figure can exceed the
    // text's length.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
}

void BM_PaddedCapture500KB(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count.
    static const QString text = paddedCapture();
    cleanCapture(state, text);
}

void BM_ParagraphWrappedOver6000Lines(benchmark::State &state)
{
    static const QString text = wrappedParagraph();
    cleanCapture(state, text);
}

} // namespace

BENCHMARK(BM_PaddedCapture500KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParagraphWrappedOver6000Lines)->Unit(benchmark::kMillisecond);
