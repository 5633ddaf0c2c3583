/*
 * Checks the way from a picture to text lines and on to a suggested name. The fixture tests draw a
 * picture, save it to a temporary folder and read that file back with a real Tesseract engine, so
 * drawing, encoding, recognition and naming all take part. The plain TextReader tests skip the
 * engine: they pass hand-made recognised lines with pixel boxes to fromRecognized, or a small
 * image to evenTone, and so can pin exact limits. Tops and heights in the results are fractions of
 * the picture's height, not pixels.
 */
#include "Namer.h"
#include "QtPrinters.h"
#include "ShotPictures.h"
#include "TesseractTextRecognizer.h"
#include "TextReader.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The engine is shared by the tests of a suite, while each test gets its own folder, because
// GoogleTest builds a new fixture object per test. Tests may therefore reuse file names, but must
// not leave the engine in a changed state.
class TextReaderTest : public ::testing::Test
{
protected:
    // release() passes ownership to the raw static pointer, so TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { s_engine = TesseractTextRecognizer::makeEngine().release(); }
    static void TearDownTestSuite()
    {
        delete s_engine;
        s_engine = nullptr;
    }

    // With a null format QImageWriter picks the encoder from the suffix in the name. A failed
    // write is recorded but does not end the test, as the fatal ASSERT macros can't be used in a
    // function that returns a value; the path comes back either way.
    QString save(const QImage &image, const QString &name, const char *format = nullptr)
    {
        const QString path = dir.filePath(name);
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }

    static TextRecognizer::Engine *s_engine;
    QTemporaryDir dir{QStringLiteral(QUILLO_BINARY_DIR "/textreader-XXXXXX")};
};
TextRecognizer::Engine *TextReaderTest::s_engine = nullptr;

// GoogleTest treats this as a suite of its own, so the inherited set-up and tear-down run again
// for it, with a new engine. Suites run one after the other, which is why the one static pointer
// is enough.
class WindowShotFormats : public TextReaderTest, public ::testing::WithParamInterface<const char *> {};
TEST_P(WindowShotFormats, AreNamedFromTheirHeading)
{
    const QString path = save(ShotPictures::windowShot(), u"shot."_s + QString::fromLatin1(GetParam()));
    const TextReader::Result text = TextReader::lines(path, *s_engine);
    ASSERT_TRUE(text.ok()) << text.message.toStdString();
    ASSERT_FALSE(text.lines.empty());
    NamingOptions options;
    options.includeApp = false;
    const auto suggestion = Namer::suggest(text.lines, std::nullopt, QDateTime::currentDateTime(), options);
    ASSERT_TRUE(suggestion);
    // The lambda runs only when the names differ; it then lists each line's top and text height,
    // the measures to look at when another line was taken for the heading.
    EXPECT_EQ(suggestion->name, u"quarterly-budget-review"_s) << [&] {
        std::string read;
        for (const TextLine &line : text.lines)
            read += "\n  " + std::to_string(line.top) + " " + std::to_string(line.textHeight) + " " + line.text.toStdString();
        return read;
    }();
    for (const TextLine &line : text.lines) {
        EXPECT_GE(line.top, 0.0);
        // The slack covers rounding: top and height are fractions, and their sum can land a hair
        // above 1 for a line at the bottom edge.
        EXPECT_LE(line.top + line.height, 1.0 + 1e-9);
    }
}
INSTANTIATE_TEST_SUITE_P(Formats, WindowShotFormats, ::testing::Values("png", "jpg", "tiff"),
                         [](const auto &info) { return std::string(info.param); });

// Light text on dark ground and a white heading on a coloured banner read as well as dark text on
// light ground.
TEST_F(TextReaderTest, ADarkThemeWithABannerIsNamedFromItsHeading)
{
    const TextReader::Result text = TextReader::lines(save(ShotPictures::darkWindowShot(), u"dark.png"_s), *s_engine);
    ASSERT_TRUE(text.ok()) << text.message.toStdString();
    NamingOptions options;
    options.includeApp = false;
    const auto suggestion = Namer::suggest(text.lines, std::nullopt, QDateTime::currentDateTime(), options);
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->name, u"quarterly-budget-review"_s);
    // The body's light-on-dark lines read too.
    EXPECT_TRUE(std::any_of(text.lines.cbegin(), text.lines.cend(),
                            [](const TextLine &line) { return line.text.contains(u"Spending in the third quarter"_s); }));
}

// An icon read as a letter or two before a heading, or a cursor after it, leaves the line; the
// line's text height is its words' height, not the icon's.
TEST(TextReader, DropsStrayEndWordsAndMeasuresTheWords)
{
    // Without "eo" and "J" the words span rows 120 to 160 of 1000, hence top 0.12 and height 0.04;
    // the line's own box would give 0.1 and 0.08. "2" and "of" in the second line are just as
    // short, but their confidence of 0.9 keeps them.
    const std::vector<RecognizedLine> recognized{
        {u"eo Quarterly Budget Review J"_s, 0.8, QRect(0, 100, 900, 80),
         {{u"eo"_s, 0.35, QRect(0, 100, 80, 80)},
          {u"Quarterly"_s, 0.95, QRect(100, 120, 300, 40)},
          {u"Budget"_s, 0.96, QRect(420, 120, 200, 40)},
          {u"Review"_s, 0.94, QRect(640, 121, 200, 38)},
          {u"J"_s, 0.2, QRect(860, 110, 40, 60)}}},
        {u"Page 2 of 14"_s, 0.9, QRect(0, 900, 300, 20),
         {{u"Page"_s, 0.9, QRect(0, 900, 60, 20)}, {u"2"_s, 0.9, QRect(70, 900, 10, 20)},
          {u"of"_s, 0.9, QRect(90, 900, 20, 20)}, {u"14"_s, 0.9, QRect(120, 900, 20, 20)}}},
    };
    const std::vector<TextLine> lines = TextReader::fromRecognized(recognized, 1000);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, u"Quarterly Budget Review"_s);
    EXPECT_DOUBLE_EQ(lines[0].top, 0.12);
    EXPECT_DOUBLE_EQ(lines[0].height, 0.04);
    EXPECT_DOUBLE_EQ(lines[0].textHeight, 0.04);
    // Short words read with confidence stay, inside and at the ends.
    EXPECT_EQ(lines[1].text, u"Page 2 of 14"_s);
}

// A status bar's icon merged into one word's box makes neither the line nor its text taller, and
// a line whose only sure words are bars and brackets is a picture read as text.
TEST(TextReader, MeasuresTheMedianWordAndDropsLinesOfNoSureLetters)
{
    // The word heights are 14, 14, 14, 14, 16 and 40, so the median is 14, or 0.014 of 1000, where
    // the mean would be nearly 19. The second line's own confidence of 0.6 would let it through;
    // it goes because only its two bars were read with confidence, at 0.87 and 0.8.
    const std::vector<RecognizedLine> recognized{
        {u"Sheet 1 of 1 English (USA)"_s, 0.9, QRect(0, 700, 600, 40),
         {{u"Sheet"_s, 0.97, QRect(0, 712, 60, 14)},
          {u"1"_s, 0.96, QRect(70, 712, 10, 14)},
          {u"of"_s, 0.96, QRect(90, 712, 20, 14)},
          {u"1"_s, 0.9, QRect(120, 712, 10, 14)},
          {u"English"_s, 0.97, QRect(140, 712, 80, 16)},
          {u"(USA)"_s, 0.96, QRect(230, 700, 120, 40)}}},
        {u"| boyd os |"_s, 0.6, QRect(0, 500, 300, 60),
         {{u"|"_s, 0.87, QRect(0, 500, 5, 60)}, {u"boyd"_s, 0.5, QRect(20, 510, 80, 40)},
          {u"os"_s, 0.45, QRect(110, 510, 40, 40)}, {u"|"_s, 0.8, QRect(290, 500, 5, 60)}}},
    };
    const std::vector<TextLine> lines = TextReader::fromRecognized(recognized, 1000);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, u"Sheet 1 of 1 English (USA)"_s);
    EXPECT_DOUBLE_EQ(lines[0].textHeight, 0.014);
}

// A spell checker's wavy red underline leaves the picture the recogniser reads; a straight red
// rule and a red letter stay.
TEST(TextReader, EvenToneLeavesOutWavyRedUnderlines)
{
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb red = qRgb(0xff, 0x10, 0x10);
    for (int x = 10; x < 110; ++x) {
        // The offset runs 3, 2, 1, 0, 1, 2, each for two columns, so the wave repeats every 12
        // pixels within rows 20 to 24.
        const int y = 20 + std::abs((x / 2) % 6 - 3); // a zigzag
        image.setPixel(x, y, red);
        image.setPixel(x, y + 1, red);
    }
    for (int x = 10; x < 110; ++x) // a straight rule, 3 pixels thick
        image.setPixel(x, 40, red), image.setPixel(x, 41, red), image.setPixel(x, 42, red);
    for (int y = 10; y < 30; ++y) // a letter's stem
        image.setPixel(150, y, red), image.setPixel(151, y, red);
    const QImage grey = TesseractTextRecognizer::evenTone(image);
    // At x = 30 the offset is 0, so this looks at row 20, on the wave itself. 255 means it became
    // white ground. The red alone has a qGray of 98, so values below 128 mean the ink stayed.
    EXPECT_EQ(qGray(grey.pixel(30, 20 + std::abs(15 % 6 - 3))), 255);
    EXPECT_LT(qGray(grey.pixel(30, 41)), 128);
    EXPECT_LT(qGray(grey.pixel(150, 20)), 128);
}

// A picture without text is a success with an empty list, not an error.
TEST_F(TextReaderTest, ABlankPictureGivesNoLines)
{
    QImage blank(800, 600, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const TextReader::Result text = TextReader::lines(save(blank, u"blank.png"_s), *s_engine);
    EXPECT_TRUE(text.ok());
    EXPECT_TRUE(text.lines.empty());
}

TEST_F(TextReaderTest, AFileThatIsNoPictureIsACorruptFile)
{
    const QString path = dir.filePath(u"notes.png"_s);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("These are plain notes, not a picture.\n");
    // Closing flushes the buffered text, so the reader finds the full content on disk.
    out.close();
    EXPECT_EQ(TextReader::lines(path, *s_engine).error, TextReader::Error::CorruptFile);
    EXPECT_EQ(TextReader::lines(dir.filePath(u"missing.png"_s), *s_engine).error, TextReader::Error::CorruptFile);
}

TEST_F(TextReaderTest, LinesAtKnownPlacesGiveTheirTopAndHeight)
{
    QList<QRect> boxes;
    const QSize size(1200, 1000);
    const QImage image = ShotPictures::linesAt(size, {{u"Harbour lights at dusk"_s, QPoint(80, 120)},
                                                      {u"Morning ferry timetable"_s, QPoint(80, 560)},
                                                      {u"Lighthouse keepers union"_s, QPoint(80, 940)}},
                                               40, &boxes);
    const TextReader::Result text = TextReader::lines(save(image, u"lines.png"_s), *s_engine);
    ASSERT_TRUE(text.ok());
    ASSERT_EQ(text.lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(text.lines[i].text.toStdString());
        // The boxes hold the drawn ink, in drawing order, so this also needs the lines back from
        // top to bottom. The tolerance of 0.01 is 10 pixels of 1000.
        EXPECT_NEAR(text.lines[i].top, double(boxes[i].top()) / size.height(), 0.01);
        EXPECT_NEAR(text.lines[i].height, double(boxes[i].height()) / size.height(), 0.01);
    }
    EXPECT_EQ(text.lines[0].text, u"Harbour lights at dusk"_s);
}

TEST(TextReader, KeepsLinesOfAtLeastThreeTenthsConfidenceInTheRecognizersOrder)
{
    // These lines carry no words, so their own box and confidence count. 0.3 stays and 0.29 goes;
    // the line at 0.8 still comes before the one at the top edge, so nothing is sorted by place.
    const std::vector<RecognizedLine> recognized{
        {u"lower but taller"_s, 0.9, QRect(0, 800, 100, 100)},
        {u"exactly enough"_s, 0.3, QRect(0, 0, 100, 50)},
        {u"not enough"_s, 0.29, QRect(0, 100, 100, 50)},
        {u"at the bottom"_s, 0.8, QRect(0, 950, 100, 50)},
    };
    const std::vector<TextLine> lines = TextReader::fromRecognized(recognized, 1000);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (TextLine{u"lower but taller"_s, 0.1, 0.8}));
    EXPECT_EQ(lines[1], (TextLine{u"exactly enough"_s, 0.05, 0.0}));
    EXPECT_EQ(lines[2].text, u"at the bottom"_s);
    EXPECT_DOUBLE_EQ(lines[2].top, 0.95);
}

}
