// The deck readers' hot paths: a 100-slide PowerPoint deck read in under 50 ms, the titles and
// bodies of a 100-page PDF in under 300 ms, ZIP entries inflated at 200 MB/s or more; and the
// memory hostile decks take: a deck of a million nested elements read in well under 300 MB, a
// "fan-out" deck (one 250 MiB slide part named by nine slides) read with its text cards drawn in
// under 400 MB, its record a few hundred kilobytes.
#include "DeckIndexer.h"
#include "PDFDeckReader.h"
#include "PPTXReader.h"
#include "PdfDocument.h"
#include "ZipReader.h"

#include "../Tests/FolivoTests/TestDeck.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray hundredSlideDeck()
{
    std::vector<TestSlide> slides;
    for (int i = 1; i <= 100; ++i) {
        QStringList bullets;
        for (int b = 0; b < 6; ++b)
            bullets.append(QStringLiteral("Point %1 of slide %2 about revenue, hiring and the roadmap").arg(b).arg(i));
        const QString shapes = testShape(QStringLiteral("title"), {QStringLiteral("Slide title %1").arg(i)})
            + testShape(QStringLiteral("body"), bullets) + testShape(QStringLiteral("sldNum"), {QString::number(i)});
        slides.push_back({QStringLiteral("slide%1.xml").arg(i), shapes, testShape(QStringLiteral("body"), {QStringLiteral("Say it slowly")})});
    }
    return TestZip::write(testDeckEntries(slides));
}

void readHundredSlidePptx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pptx"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(hundredSlideDeck());
    file.close();
    for (auto _ : state) {
        const ZipReader::Opened zip = ZipReader::open(path);
        benchmark::DoNotOptimize(PPTXReader::read(*zip.reader));
    }
}
BENCHMARK(readHundredSlidePptx)->Unit(benchmark::kMillisecond);

QByteArray longText()
{
    QByteArray text;
    for (int i = 0; text.size() < 32 * 1024 * 1024; ++i)
        text += "<a:p><a:r><a:t>Paragraph " + QByteArray::number(i) + " of a long slide deck text</a:t></a:r></a:p>\n";
    return text;
}

// zlib alone, into a buffer of the final size: what the reader's chunked inflate compares with.
void inflateOneShotReference(benchmark::State &state)
{
    const QByteArray text = longText();
    const QByteArray deflated = rawDeflate(text);
    QByteArray out(text.size(), Qt::Uninitialized);
    for (auto _ : state) {
        z_stream stream{};
        inflateInit2(&stream, -15);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.constData()));
        stream.avail_in = uInt(deflated.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        ::inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(inflateOneShotReference)->Unit(benchmark::kMillisecond);

void inflate(benchmark::State &state)
{
    const QByteArray text = longText();
    const ZipReader zip = *ZipReader::fromBytes(TestZip::write({{QStringLiteral("big.xml"), text, 8}})).reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(zip.read(QStringLiteral("big.xml")));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(inflate)->Unit(benchmark::kMillisecond);

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

void titlesOfHundredPagePdf(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(960, 540), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int p = 0; p < 100; ++p) {
            if (p > 0)
                writer.newPage();
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(40);
            painter.setFont(font);
            painter.drawText(QPointF(40, 70), QStringLiteral("Quarterly review %1").arg(p));
            font.setPixelSize(18);
            painter.setFont(font);
            for (int l = 0; l < 12; ++l)
                painter.drawText(QPointF(40, 120 + l * 28), QStringLiteral("Line %1 with some words about the plan").arg(l));
        }
    }
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(path);
    for (auto _ : state) {
        for (int p = 0; p < document->pageCount(); ++p)
            benchmark::DoNotOptimize(PDFDeckReader::titleAndBody(document->text(p)));
    }
}
BENCHMARK(titlesOfHundredPagePdf)->Unit(benchmark::kMillisecond);

// The process's peak resident size while `work` runs, in MiB: the peak is reset first, to what
// the process holds at that moment.
template<typename Work>
double peakResidentMiB(Work work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    work();
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return double(line.mid(6).trimmed().split(' ').front().toLongLong()) / 1024.0;
    }
    return 0;
}

// Ten slides, each with a million nested elements: 38 KB on disk.
void readDeeplyNestedDeck(benchmark::State &state)
{
    QByteArray archive;
    {
        std::vector<TestSlide> slides;
        for (int i = 1; i <= 10; ++i)
            slides.push_back({QStringLiteral("slide%1.xml").arg(i), testShape(QStringLiteral("title"), {QStringLiteral("Slide %1").arg(i)}) + nestedElements(1'000'000), {}, {}});
        archive = TestZip::write(testDeckEntries(slides));
    }
    double peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, peakResidentMiB([&] {
            benchmark::DoNotOptimize(PPTXReader::read(*ZipReader::fromBytes(archive).reader));
        }));
    }
    state.counters["peakMiB"] = peak;
    state.counters["archiveKiB"] = double(archive.size()) / 1024.0;
}
BENCHMARK(readDeeplyNestedDeck)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument 1: the part is one text run of 250 MiB rather than paragraphs.
void readFanOutDeck(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fan-out.pptx"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(fanOutDeck(250LL * 1024 * 1024, 9, state.range(0) == 1));
    }
    double peak = 0;
    qsizetype record = 0;
    for (auto _ : state) {
        peak = std::max(peak, peakResidentMiB([&] {
            DeckIndexer::Slides read = DeckIndexer::readWithoutRendering(DeckKind::powerpoint, path, dir.filePath(QStringLiteral("thumbs")));
            DeckRecord deck;
            deck.slides = std::move(read.slides);
            record = deck.toJsonBytes().size();
        }));
    }
    state.counters["peakMiB"] = peak;
    state.counters["recordKiB"] = double(record) / 1024.0;
}
BENCHMARK(readFanOutDeck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
