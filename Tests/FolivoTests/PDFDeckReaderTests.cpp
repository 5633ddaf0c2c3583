/*
 * Tests how a PDF is judged to be a deck and turned into slide records, pictures and recognised
 * text. The rules for page shapes, titles and picture lines are checked in tables on hand-made
 * input: FakePdfDocument supplies page sizes and pageText builds text with font runs. Other tests
 * write real PDFs into a temporary directory and go through PdfDocument::open, which must succeed
 * before the reader can be called. Recognition is tried once with Tesseract and once with an
 * engine that records its pictures, which shows what was sent to it. The last test draws a text
 * card without a PDF.
 */
#include "PDFDeckReader.h"
#include "PdfDocument.h"
#include "QtPrinters.h"
#include "SlideArt.h"
#include "TestPdf.h"
#include "TesseractTextRecognizer.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Pages of given shown sizes, for the deck test; pages listed in `missing` cannot be had.
class FakePdfDocument final : public PdfDocument
{
public:
    std::vector<QSizeF> pages;
    std::vector<int> rotations;
    // Page indices counted from 0. Such a page still counts in pageCount, but hasPage denies it
    // and its boxes are empty.
    std::vector<int> missing;

    bool isLocked() const override { return false; }
    int pageCount() const override { return int(pages.size()); }
    bool hasPage(int index) const override
    {
        return index >= 0 && index < pageCount() && std::find(missing.begin(), missing.end(), index) == missing.end();
    }
    QRectF mediaBox(int index) const override { return hasPage(index) ? QRectF(QPointF(), pages[size_t(index)]) : QRectF(); }
    QRectF cropBox(int index) const override { return mediaBox(index); }
    // The list may be shorter than the pages; those beyond its end are unrotated. Boxes keep the
    // unrotated size, so the code under test has to apply the turn itself.
    int rotation(int index) const override { return size_t(index) < rotations.size() ? rotations[size_t(index)] : 0; }
    PdfPageText text(int) const override { return {}; }
    QImage render(int, QSize size) const override
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    std::optional<QByteArray> singlePagePdf(int) const override { return std::nullopt; }
};

// Landscape pages come first. The order matters, since only the first 20 pages are judged.
FakePdfDocument pagesOf(int landscape, int portrait)
{
    FakePdfDocument document;
    for (int i = 0; i < landscape; ++i)
        document.pages.push_back({960, 540});
    for (int i = 0; i < portrait; ++i)
        document.pages.push_back({595, 842});
    return document;
}

// Builds a page from pairs of text and font size. With "\n" between them, "Revenue" at 40 and
// "grew" at 18 give the runs (0, 7, 40) and (8, 4, 18); the separator at position 7 belongs to no
// run.
PdfPageText pageText(const std::vector<std::pair<QString, double>> &runs, const QString &separator = u" "_s)
{
    PdfPageText page;
    for (const auto &[text, size] : runs) {
        if (!page.text.isEmpty())
            page.text += separator;
        // The run's start is the length of the text so far, so this must come after the separator
        // and before the text is added.
        page.runs.push_back({page.text.size(), text.size(), size});
        page.text += text;
    }
    return page;
}

} // namespace

struct DeckCase
{
    const char *name;
    FakePdfDocument document;
    bool deck;
};
class LooksLikeDeckTable : public ::testing::TestWithParam<DeckCase>
{
};
TEST_P(LooksLikeDeckTable, CountsLandscapePages)
{
    EXPECT_EQ(PDFDeckReader::looksLikeDeck(GetParam().document), GetParam().deck);
}
// A deck has 3 to 600 pages, both ends included. Of the first 20, 16 wide ones (80%) are enough
// and 15 (75%) are not. A page is wide from a ratio of 1.25: 500 by 400 just passes, 496 by 400
// gives 1.24 and fails. A portrait page turned by 90 degrees becomes 842 by 595, about 1.42, and
// passes. With two of five pages missing, 3 of 5 is 60%, too few.
INSTANTIATE_TEST_SUITE_P(Cases, LooksLikeDeckTable,
    ::testing::Values(DeckCase{"two_pages", pagesOf(2, 0), false},
                      DeckCase{"three_wide_pages", pagesOf(3, 0), true},
                      DeckCase{"601_pages", pagesOf(601, 0), false},
                      DeckCase{"600_pages", pagesOf(600, 0), true},
                      DeckCase{"16_of_first_20", pagesOf(16, 9), true},
                      DeckCase{"15_of_first_20", pagesOf(15, 10), false},
                      DeckCase{"only_first_20_count", [] { auto d = pagesOf(16, 4); d.pages.resize(40, {595, 842}); return d; }(), true},
                      DeckCase{"four_by_three", [] { FakePdfDocument d; d.pages.assign(3, {1024, 768}); return d; }(), true},
                      DeckCase{"exactly_1_25", [] { FakePdfDocument d; d.pages.assign(3, {500, 400}); return d; }(), true},
                      DeckCase{"ratio_1_24", [] { FakePdfDocument d; d.pages.assign(3, {496, 400}); return d; }(), false},
                      DeckCase{"rotated_portrait", [] { FakePdfDocument d = pagesOf(0, 3); d.rotations.assign(3, 90); return d; }(), true},
                      DeckCase{"zero_height", [] { FakePdfDocument d; d.pages.assign(3, {500, 0}); return d; }(), false},
                      DeckCase{"missing_pages_are_portrait", [] { FakePdfDocument d = pagesOf(5, 0); d.missing = {0, 1}; return d; }(), false}),
    [](const auto &info) { return std::string(info.param.name); });

struct TitleCase
{
    const char *name;
    PdfPageText page;
    QString title;
    QString body;
};
class TitleAndBodyTable : public ::testing::TestWithParam<TitleCase>
{
};
TEST_P(TitleAndBodyTable, FindsTitleAndBody)
{
    const auto [title, body] = PDFDeckReader::titleAndBody(GetParam().page);
    EXPECT_EQ(title, GetParam().title);
    EXPECT_EQ(body, GetParam().body);
}
// The largest font gives the title, and adjacent runs of that size are joined. Sizes as close as
// 30 and 30.4 count as equal, so the first wins. Without font sizes the first line is used, cut to
// 200 characters. Only the title's first occurrence leaves the body, and only if it stands there
// exactly: "Big  Title" is squeezed to one space, no longer matches, and stays. Lone page numbers
// such as "12" are dropped, while "1234" and "12a" are kept.
INSTANTIATE_TEST_SUITE_P(Cases, TitleAndBodyTable,
    ::testing::Values(
        TitleCase{"white_space_only", pageText({{u" \n\t"_s, 12}}), {}, {}},
        TitleCase{"largest_font_is_title", pageText({{u"Revenue"_s, 40}, {u"grew"_s, 18}, {u"Revenue"_s, 18}}, u"\n"_s), u"Revenue"_s, u"grew\nRevenue"_s},
        TitleCase{"two_line_heading_joined", pageText({{u"Quarterly"_s, 40}, {u"Results"_s, 40}, {u"body"_s, 18}}, u"\n"_s), u"Quarterly Results"_s, u"Quarterly\nResults\nbody"_s},
        TitleCase{"nearly_same_size_first_wins", pageText({{u"A"_s, 30}, {u"x"_s, 12}, {u"B"_s, 30.4}}, u"\n"_s), u"A"_s, u"x\nB"_s},
        TitleCase{"long_font_title_not_used", pageText({{QString(161, u'w'), 40}, {u"small"_s, 10}}, u"\n"_s), QString(161, u'w'), u"small"_s},
        TitleCase{"no_fonts_first_line", pageText({{u"First  line"_s, 0}, {u"second"_s, 0}}, u"\n"_s), u"First line"_s, u"First  line\nsecond"_s},
        TitleCase{"page_numbers_dropped", pageText({{u"Head"_s, 30}, {u"12"_s, 10}, {u"\t3\t"_s, 10}, {u"1234"_s, 10}, {u"12a"_s, 10}}, u"\n"_s), u"Head"_s, u"1234\n12a"_s},
        TitleCase{"squeezed_title_not_found_kept", pageText({{u"Big  Title"_s, 30}, {u"x"_s, 10}}, u"\n"_s), u"Big Title"_s, u"Big  Title\nx"_s},
        TitleCase{"title_cut_to_200", pageText({{QString(250, u'x'), 0}}), QString(200, u'x'), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TitleAndBody, FirstFourWordsWhenTheTitleIsNotFound)
{
    // The font title spans a line break that the trimmed text keeps: its first four words are cut.
    PdfPageText page = pageText({{u"One two three four five"_s, 30}, {u"six"_s, 30}, {u"rest"_s, 10}}, u"\n"_s);
    const auto [title, body] = PDFDeckReader::titleAndBody(page);
    EXPECT_EQ(title, u"One two three four five six"_s);
    // "One two three four" is gone and the rest keeps its line breaks. The shorter "Quarterly
    // Results" in the table above stays in the body whole.
    EXPECT_EQ(body, u"five\nsix\nrest"_s);
}

TEST(PdfDeck, ReadsWrittenPdfPages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"deck.pdf"_s);
    // Three pages are the least that pass as a deck. The last one is empty, to show that a page
    // without text still gets its slide and thumbnail.
    writePdf(path, {{{40, u"Revenue"_s}, {18, u"Revenue grew in every region"_s}, {10, u"7"_s}},
                    {{40, u"Quarterly"_s}, {40, u"Results"_s}, {18, u"Thanks"_s}},
                    {}});
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(path);
    ASSERT_TRUE(document);
    EXPECT_TRUE(PDFDeckReader::looksLikeDeck(*document));
    // Notes and skip flags are matched to pages by position and may be fewer than the pages: the
    // third slide gets empty notes and is not skipped.
    const std::vector<SlideRecord> slides = PDFDeckReader::read(*document, {u"  note one \n"_s, u"note two"_s}, {false, true},
                                                                dir.filePath(u"thumbs"_s));
    ASSERT_EQ(slides.size(), 3u);
    // The note is trimmed and the lone "7" is dropped as a page number. "Revenue" is cut once, as
    // the title; the same word opening the body line stays.
    EXPECT_EQ(slides[0], (SlideRecord{1, u"Revenue"_s, u"Revenue grew in every region"_s, u"note one"_s, {}, false, false}));
    EXPECT_EQ(slides[1].title, u"Quarterly Results"_s);
    // The joined title stands in the text on two lines, so it is not found there and stays.
    EXPECT_EQ(slides[1].body, u"Quarterly\nResults\nThanks"_s);
    EXPECT_TRUE(slides[1].skipped);
    EXPECT_EQ(slides[2], (SlideRecord{3, {}, {}, {}, {}, false, false}));
    for (int n = 1; n <= 3; ++n) {
        // Thumbnails are named by slide number, counted from 1, while the document's pages count
        // from 0. A page of 960 by 540 scaled to 640 wide is 360 high.
        QImageReader thumb(dir.filePath(u"thumbs/%1.jpg"_s.arg(n)));
        EXPECT_EQ(thumb.format(), "jpeg");
        EXPECT_EQ(thumb.size(), QSize(640, 360));
    }
}

TEST(PdfDeck, RenderSizesAndLimits)
{
    QTemporaryDir dir;
    writePdf(dir.filePath(u"a.pdf"_s), {{{40, u"Hello"_s}}});
    writePdf(dir.filePath(u"thin.pdf"_s), {{}}, QSizeF(1, 540));
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(dir.filePath(u"a.pdf"_s));
    ASSERT_TRUE(document);
    // The height follows from the width: 540 * 1600 / 960 = 900.
    EXPECT_EQ(PDFDeckReader::render(*document, 0, 1600).size(), QSize(1600, 900));
    // A fractional width is cut down to 1600, not rounded to 1601. The height comes from the uncut
    // width: 540 * 1600.7 / 960 is about 900.4, rounded to 900.
    EXPECT_EQ(PDFDeckReader::render(*document, 0, 1600.7).size(), QSize(1600, int(std::lround(540 * (1600.7 / 960)))));
    const QImage picture = PDFDeckReader::render(*document, 0, 320);
    // The last pixel of a picture 320 by 180: white here means the page fills it right into the
    // corner.
    EXPECT_EQ(picture.pixelColor(319, 179), QColor(Qt::white));
    // A width of zero, a width that is not a number and a page past the end each give a null
    // image, so callers have to test for one.
    EXPECT_TRUE(PDFDeckReader::render(*document, 0, 0).isNull());
    EXPECT_TRUE(PDFDeckReader::render(*document, 0, std::nan("")).isNull());
    EXPECT_TRUE(PDFDeckReader::render(*document, 1, 100).isNull());
    // A page one point wide at 1,600 pixels would be 864,000 pixels high.
    const std::unique_ptr<PdfDocument> thin = PdfDocument::open(dir.filePath(u"thin.pdf"_s));
    EXPECT_TRUE(PDFDeckReader::render(*thin, 0, 1600).isNull());

    const std::optional<QByteArray> single = PDFDeckReader::singlePagePDF(*document, 0);
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->startsWith("%PDF-"));
    EXPECT_FALSE(PDFDeckReader::singlePagePDF(*document, 3).has_value());
    EXPECT_FALSE(PdfDocument::open(dir.filePath(u"missing.pdf"_s)));
    // Opening a pipe for reading normally blocks until something writes to it. With no writer
    // here, open has to turn the file down without waiting, or the test would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(u"pipe.pdf"_s)).constData(), 0600), 0);
    EXPECT_FALSE(PdfDocument::open(dir.filePath(u"pipe.pdf"_s)));
}

struct LineCase
{
    const char *name;
    // The text the slide already has; a recognised line is weighed against its words.
    QString known;
    std::vector<RecognizedLine> lines;
    QString kept;
};
class NewLinesTable : public ::testing::TestWithParam<LineCase>
{
};
TEST_P(NewLinesTable, KeepsLinesOfMostlyNewWords)
{
    EXPECT_EQ(PDFDeckReader::newLines(GetParam().lines, GetParam().known), GetParam().kept);
}
// Words compare without case or accents, so "CAFE REVENUE 2024" has one new word in three beside
// "Café Revenue" and is dropped. Two new words of five (40%) are too few, three of five (60%) are
// enough. Confidence counts from 0.4 on. Kept lines do not become known words, which is why a
// repeated line appears twice.
INSTANTIATE_TEST_SUITE_P(Cases, NewLinesTable,
    ::testing::Values(LineCase{"known_words_dropped", u"Café Revenue"_s, {{u"CAFE REVENUE 2024"_s, 0.9, {}}}, {}},
                      LineCase{"all_new_kept", u"Title"_s, {{u"Q3 pipeline grew"_s, 0.9, {}}}, u"Q3 pipeline grew"_s},
                      LineCase{"two_of_five_new", u"a b c"_s, {{u"a b c dd ee"_s, 0.9, {}}}, {}},
                      LineCase{"three_of_five_new", u"a b"_s, {{u"a b cc dd ee"_s, 0.9, {}}}, u"a b cc dd ee"_s},
                      LineCase{"too_short", {}, {{u"OK"_s, 0.9, {}}}, {}},
                      LineCase{"no_words", {}, {{u"---"_s, 0.9, {}}}, {}},
                      LineCase{"low_confidence", {}, {{u"fresh words"_s, 0.39, {}}}, {}},
                      LineCase{"confidence_at_limit", {}, {{u"fresh words"_s, 0.4, {}}}, u"fresh words"_s},
                      LineCase{"squeezed", {}, {{u"  runs   of  space "_s, 0.9, {}}}, u"runs of space"_s},
                      LineCase{"repeated_line_twice", {}, {{u"same line"_s, 0.9, {}}, {u"same line"_s, 0.9, {}}}, u"same line\nsame line"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImageText, ReadsTextOnlyThePicturesHold)
{
    QTemporaryDir dir;
    writePdf(dir.filePath(u"a.pdf"_s), {{{60, u"Pipeline grew"_s}, {60, u"Known heading"_s}}});
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(dir.filePath(u"a.pdf"_s));
    const std::unique_ptr<TextRecognizer::Engine> engine = TesseractTextRecognizer::makeEngine();
    // Both lines are drawn at the same size, so only the known text passed in can tell them apart.
    EXPECT_EQ(PDFDeckReader::imageText(*document, 0, u"Known heading"_s, *engine), u"Pipeline grew"_s);
}

// Answers every picture with one new line and keeps the pictures it was given.
struct CountingEngine final : TextRecognizer::Engine
{
    std::vector<QImage> pictures;
    Result recognize(const QImage &image) override
    {
        pictures.push_back(image);
        // The answer is the same for every picture: confident enough to be kept, and made of words
        // that none of the test pages hold. What was really read therefore shows in the pictures,
        // not in the returned text.
        return {{{u"Pipeline grew"_s, 0.9, {}, {}}}, {}};
    }
};

TEST(ImageText, ReadsOnlyWhatTheKnownTextLeavesAndEachPictureOnce)
{
    QTemporaryDir dir;
    writePdf(dir.filePath(u"a.pdf"_s), {{{60, u"Known heading"_s}}, {{60, u"Known heading"_s}, {40, u"Fresh words"_s}}});
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(dir.filePath(u"a.pdf"_s));
    ASSERT_TRUE(document);
    CountingEngine engine;
    // Nothing drawn but the slide's own text: not read at all.
    EXPECT_EQ(PDFDeckReader::imageText(*document, 0, u"Known heading"_s, engine), QString());
    // An empty result alone would not prove this, because recognised lines can also be filtered
    // out afterwards.
    EXPECT_TRUE(engine.pictures.empty());
    // Only the part with the other words is read.
    PDFDeckReader::PictureTexts seen;
    EXPECT_EQ(PDFDeckReader::imageText(*document, 1, u"Known heading"_s, engine, &seen), u"Pipeline grew"_s);
    ASSERT_EQ(engine.pictures.size(), 1u);
    // The integer sum gives 450, half the 900 pixels a whole page has at a width of 1,600. A lower
    // picture means that a part was cut out.
    EXPECT_LT(engine.pictures[0].height(), 1600 * 540 / 960 / 2);
    // The same picture again (a deck and its PDF export) comes from what was read.
    EXPECT_EQ(PDFDeckReader::imageText(*document, 1, u"Known heading"_s, engine, &seen), u"Pipeline grew"_s);
    // Still one picture: the second call was given the same map and found its answer there.
    // Without a map to pass on, the engine would have been asked again.
    EXPECT_EQ(engine.pictures.size(), 1u);
    // Without the known text, the heading is read too.
    EXPECT_EQ(PDFDeckReader::imageText(*document, 0, QString(), engine), u"Pipeline grew"_s);
    // The heading that was skipped at the start is now unknown, so it costs one more picture.
    EXPECT_EQ(engine.pictures.size(), 2u);
}

TEST(TextCard, IsA640By360Jpeg)
{
    // No text at all, a long title with more lines than a card may have room for, and one unbroken
    // word of 3,000 characters: the card's size must not depend on any of them.
    for (const auto &[title, body] : std::vector<std::pair<QString, QString>>{
             {{}, {}}, {QString(200, u'W'), u"a\n\nb\nc\nd\ne\nf\ng\nh\ni"_s}, {u"Plan"_s, QString(3000, u'x')}}) {
        const std::optional<QByteArray> card = SlideArt::textCard(title, body, 7);
        ASSERT_TRUE(card);
        QImage image;
        ASSERT_TRUE(image.loadFromData(*card, "jpeg"));
        EXPECT_EQ(image.size(), QSize(640, 360));
        // A pixel just inside the corner shows the light background, so long text has not run into
        // it. JPEG is lossy, hence the tolerance of 0.02, about 5 of 255 levels.
        const QColor corner = image.pixelColor(2, 2);
        EXPECT_NEAR(corner.redF(), 0.965, 0.02);
    }
}
