/*
 * Turns the pages of a PDF into slide records and small pictures, and tells a slide deck from
 * other documents by page count and page shape. read() takes each page's text through
 * titleAndBody() into a record, then draws the page into the folder given. imageText() draws a
 * page larger, hands it to the recognizer and lets newLines() keep what the page's own text does
 * not say already. No state is kept between calls. Page indexes count from 0, record numbers and
 * picture names from 1.
 */
#include "PDFDeckReader.h"

#include "Graphemes.h"
#include "PdfDocument.h"
#include "SearchText.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <QSet>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace PDFDeckReader {

namespace {

// A page turned by 90 or 270 degrees is seen with its sides swapped: a 595 × 842 box at 90 counts
// as 842 × 595. Without this a turned page would be judged and scaled by the wrong side.
QSizeF shownSize(const PdfDocument &document, int index, const QRectF &box)
{
    return document.rotation(index) % 180 == 0 ? box.size() : box.size().transposed();
}

QString firstCharacters(const QString &text, qsizetype count)
{
    return text.left(Graphemes::offset(text, count));
}

bool isHorizontalSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// True for one to three number characters with spaces or tabs around them: " 12 " passes, while
// "2024" is too long and "3/8" has a slash. An empty line is not a page number.
bool isPageNumberLine(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isHorizontalSpace(line[start]))
        ++start;
    while (end > start && isHorizontalSpace(line[end - 1]))
        --end;
    const QStringView trimmed = QStringView(line).mid(start, end - start);
    const qsizetype characters = Graphemes::count(trimmed);
    if (characters < 1 || characters > 3)
        return false;
    // Whole code points are tested, because a digit outside the basic plane is two QChars, neither
    // of them a number by itself.
    for (const char32_t c : trimmed.toUcs4()) {
        if (!QChar::isNumber(c))
            return false;
    }
    return true;
}

// The words of a folded text: runs of letters and numbers.
QStringList wordsOf(const QString &folded)
{
    QStringList words;
    QString word;
    const QList<uint> codePoints = folded.toUcs4();
    for (const uint c : codePoints) {
        if (SearchText::isWordCharacter(char32_t(c))) {
            word += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // The last word has no separator after it, so the loop leaves it here.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

} // namespace

bool looksLikeDeck(const PdfDocument &document)
{
    const int count = document.pageCount();
    if (count < 3 || count > 600)
        return false;
    // Only the first 20 pages are looked at, which bounds the work on a long document. Four fifths
    // of them must be wide: 16 of 20, but all 3 of 3, since 2 is less than 2.4.
    const int sample = std::min(count, 20);
    int landscape = 0;
    for (int i = 0; i < sample; ++i) {
        if (!document.hasPage(i))
            continue;
        const QSizeF shown = shownSize(document, i, document.mediaBox(i));
        // 4:3 gives 1.33 and passes, an upright A4 page gives about 0.71 and does not. The height
        // is tested first to keep a zero out of the division.
        if (shown.height() > 0 && shown.width() / shown.height() >= 1.25)
            ++landscape;
    }
    return double(landscape) >= 0.8 * double(sample);
}

// The title is the text set in the largest type, or the first line when the type sizes give none;
// the body is what remains without the title and page numbers. A page with blank text gives two
// empty strings.
std::pair<QString, QString> titleAndBody(const PdfPageText &page)
{
    const QString text = SearchText::trimmed(page.text);
    if (text.isEmpty())
        return {};

    QString title;
    if (!page.text.isEmpty()) {
        double largest = 0;
        qsizetype bestStart = 0, bestEnd = 0;
        for (const PdfPageText::Run &run : page.runs) {
            // Blank runs are passed over, so that a space set in huge type cannot become the
            // title.
            if (run.pointSize <= 0 || SearchText::trimmed(page.text.mid(run.start, run.length)).isEmpty())
                continue;
            // A run must be larger by more than half a point to take over, so of nearly equal
            // sizes the first stays: after 24, a run of 24.3 changes nothing.
            if (run.pointSize > largest + 0.5) {
                largest = run.pointSize;
                bestStart = run.start;
                bestEnd = run.start + run.length;
            }
        }
        if (bestEnd > bestStart) {
            for (const PdfPageText::Run &run : page.runs) {
                if (run.pointSize <= 0 || std::fabs(run.pointSize - largest) >= 0.5)
                    continue;
                // Joins a title split over several runs. With the best run at 0–10, a run of like
                // size starting at 11 and 5 long moves the end to 16, and one starting at 17 then
                // joins too. The runs are gone through once, so each is compared with the end as
                // grown so far.
                if (run.start >= bestEnd - 1 && run.start <= bestEnd + 2) {
                    bestStart = std::min(bestStart, run.start);
                    bestEnd = std::max(bestEnd, run.start + run.length);
                }
            }
            const QString fontTitle = SearchText::squeezed(page.text.mid(bestStart, bestEnd - bestStart));
            // When more than 160 characters share the largest size, it is taken for running text,
            // and the first line serves as title instead.
            if (!fontTitle.isEmpty() && Graphemes::count(fontTitle) <= 160)
                title = fontTitle;
        }
    }
    if (title.isEmpty()) {
        const QStringList lines = SearchText::lines(text);
        title = lines.isEmpty() ? QString() : SearchText::squeezed(lines.first());
    }

    QString rest = text;
    if (!title.isEmpty()) {
        qsizetype at = rest.indexOf(title);
        qsizetype length = title.size();
        // The title has been squeezed, so one broken over lines in the page may not be found as it
        // stands. Its first four words are then looked for, and only those are taken out.
        if (at < 0) {
            const QString firstWords = title.split(u' ', Qt::SkipEmptyParts).mid(0, 4).join(u' ');
            at = firstWords.isEmpty() ? -1 : rest.indexOf(firstWords);
            length = firstWords.size();
        }
        if (at >= 0)
            rest.remove(at, length);
    }
    QStringList kept;
    for (const QString &line : SearchText::lines(rest)) {
        if (!isPageNumberLine(line))
            kept.append(line);
    }
    // The limit of 200 matters for a title taken from the first line; one found by type size has
    // at most 160 characters.
    return {firstCharacters(title, 200), SearchText::trimmed(kept.join(u'\n'))};
}

// `notes` and `skipped` go by page index and may be shorter than the document: pages beyond their
// end get no notes and are not skipped. A page that cannot be had leaves a gap in the numbers, so
// a record's number stays its page's number.
std::vector<SlideRecord> read(const PdfDocument &document, const QStringList &notes, const std::vector<bool> &skipped,
                              const QString &thumbs)
{
    QDir().mkpath(thumbs);
    std::vector<SlideRecord> records;
    for (int i = 0; i < document.pageCount(); ++i) {
        if (!document.hasPage(i))
            continue;
        SlideRecord record;
        record.number = i + 1;
        std::tie(record.title, record.body) = titleAndBody(document.text(i));
        record.notes = i < notes.size() ? SearchText::trimmed(notes[i]) : QString();
        record.skipped = size_t(i) < skipped.size() && skipped[size_t(i)];
        // The record is kept before its picture is tried, so a page that cannot be drawn or saved
        // still has its text.
        records.push_back(record);

        // The crop box fitted into 640 × 400, its proportions kept.
        const QSizeF shown = shownSize(document, i, document.cropBox(i));
        if (shown.width() <= 0 || shown.height() <= 0)
            continue;
        // The smaller factor wins: 1920 × 1080 gives min(0.333, 0.370), hence 640 × 360. Small
        // pages are enlarged, and a side never falls below one pixel.
        const double scale = std::min(640.0 / shown.width(), 400.0 / shown.height());
        const QSize size(std::max(1, int(std::lround(shown.width() * scale))), std::max(1, int(std::lround(shown.height() * scale))));
        const QImage thumbnail = document.render(i, size);
        if (thumbnail.isNull())
            continue;
        // QSaveFile puts the picture under its name only on commit(), so a failed write does not
        // leave half a picture there.
        QSaveFile file(thumbs + u'/' + QString::number(i + 1) + u".jpg"_s);
        if (!file.open(QIODevice::WriteOnly))
            continue;
        QImageWriter writer(&file, "jpeg");
        writer.setQuality(82);
        if (writer.write(thumbnail.convertToFormat(QImage::Format_RGB32)))
            file.commit();
        else
            file.cancelWriting();
    }
    return records;
}

QImage render(const PdfDocument &document, int index, double width)
{
    // NaN needs the isfinite() test, as it is not caught by `width <= 0`.
    if (!std::isfinite(width) || width <= 0 || !document.hasPage(index))
        return {};
    const QSizeF shown = shownSize(document, index, document.cropBox(index));
    if (shown.width() <= 0 || shown.height() <= 0)
        return {};
    const double scale = width / shown.width();
    const double pixelWidth = std::floor(width);
    const double pixelHeight = std::round(shown.height() * scale);
    // The sizes are checked while still doubles, because converting one beyond the range of int is
    // undefined. A width of 1600 on a 1920 × 1080 page gives 1600 × 900.
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > maximumPixels || pixelHeight > maximumPixels)
        return {};
    return document.render(index, QSize(int(pixelWidth), int(pixelHeight)));
}

std::optional<QByteArray> singlePagePDF(const PdfDocument &document, int index)
{
    return document.singlePagePdf(index);
}

// Returns the recognized lines in which more than 40 % of the words are missing from `knownText`.
// Both sides are folded and cut into words alike, so they compare word by word: of five words, two
// new ones (0.4) are too few and three are enough.
QString newLines(const std::vector<RecognizedLine> &lines, const QString &knownText)
{
    const QStringList knownWords = wordsOf(SearchText::folded(knownText));
    const QSet<QString> known(knownWords.begin(), knownWords.end());
    QStringList kept;
    for (const RecognizedLine &recognized : lines) {
        // Compared as float on both sides, so a confidence of exactly 0.4 is not below the limit
        // through rounding.
        if (float(recognized.confidence) < 0.4f)
            continue;
        const QString line = SearchText::squeezed(recognized.text);
        if (Graphemes::count(line) <= 2)
            continue;
        const QStringList words = wordsOf(SearchText::folded(line));
        // A line of signs alone has no words, and the share below would divide by zero.
        if (words.isEmpty())
            continue;
        const auto fresh = std::count_if(words.begin(), words.end(), [&](const QString &w) { return !known.contains(w); });
        if (double(fresh) / double(words.size()) > 0.4)
            kept.append(line);
    }
    return kept.join(u'\n');
}

// A page that cannot be drawn and a recognizer that fails both give an empty text, which the
// caller cannot tell from a page with nothing new on it.
QString imageText(const PdfDocument &document, int index, const QString &knownText, TextRecognizer::Engine &engine)
{
    const QImage picture = render(document, index, 1600);
    if (picture.isNull())
        return {};
    const TextRecognizer::Engine::Result result = engine.recognize(picture);
    if (!result.error.isEmpty())
        return {};
    return newLines(result.lines, knownText);
}

} // namespace PDFDeckReader
