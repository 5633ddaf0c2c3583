/*
 * Turns PDF pages into slide records, thumbnails and the text found in their pictures.
 * `looksLikeDeck` judges a document by its page shapes, and `read` splits each page's text into
 * title and body and saves a small JPEG. `imageText` goes further: it renders a page, paints over
 * words already known, crops to what is left and hands that to the recognizer, unless
 * `PictureTexts` already holds the lines for the same pixels. Text is compared as folded words
 * throughout, and `PictureTexts` guards its store with a mutex.
 */
#include "PDFDeckReader.h"

#include "Graphemes.h"
#include "PdfDocument.h"
#include "SearchText.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace PDFDeckReader {

namespace {

// A quarter turn swaps the sides: a box of 612 × 792 rotated by 90 degrees is shown as 792 × 612.
QSizeF shownSize(const PdfDocument &document, int index, const QRectF &box)
{
    return document.rotation(index) % 180 == 0 ? box.size() : box.size().transposed();
}

// `left` counts UTF-16 units, so the number of graphemes is first turned into an offset; a plain
// cut could split a character.
QString firstCharacters(const QString &text, qsizetype count)
{
    return text.left(Graphemes::offset(text, count));
}

bool isHorizontalSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// True for one to three number characters with nothing but spaces or tabs around them: " 12 "
// passes, while "2024" and "3/4" do not. An empty line is not a page number.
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
            // Working by code point keeps characters beyond the first 65,536 whole.
            word += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // The last word has no separator after it to close it.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

} // namespace

// Takes 3 to 600 pages, of which at least 80% of the first 20 must be clearly wider than high. A
// 4:3 page (1.33) passes and a square one does not. With 20 sampled pages 16 are enough; with
// three, all must pass, since 0.8 × 3 is 2.4.
bool looksLikeDeck(const PdfDocument &document)
{
    const int count = document.pageCount();
    if (count < 3 || count > 600)
        return false;
    const int sample = std::min(count, 20);
    int landscape = 0;
    for (int i = 0; i < sample; ++i) {
        // A page that cannot be had still counts in the sample, and so against the document.
        if (!document.hasPage(i))
            continue;
        const QSizeF shown = shownSize(document, i, document.mediaBox(i));
        if (shown.height() > 0 && shown.width() / shown.height() >= 1.25)
            ++landscape;
    }
    return double(landscape) >= 0.8 * double(sample);
}

// The title is the text set in the largest type, or else the first line; the body is what remains
// without the title and page number lines.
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
            if (run.pointSize <= 0 || SearchText::trimmed(page.text.mid(run.start, run.length)).isEmpty())
                continue;
            // A run must be more than half a point larger to take over, so among nearly equal
            // sizes the first stays: 24.3 does not replace 24.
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
                // Joins runs of the title's size that start close to its current end: with the end
                // at 10, starts from 9 to 12 are taken and 13 is not. The end moves with each run
                // joined, so a title of many words is gathered one run after another.
                if (run.start >= bestEnd - 1 && run.start <= bestEnd + 2) {
                    bestStart = std::min(bestStart, run.start);
                    bestEnd = std::max(bestEnd, run.start + run.length);
                }
            }
            const QString fontTitle = SearchText::squeezed(page.text.mid(bestStart, bestEnd - bestStart));
            // A page set in one size throughout can gather far more than a heading; beyond 160
            // graphemes the first line is used instead.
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
        // The squeezed title need not occur as such in the text, for instance when it runs over
        // two lines. Then its first four words are looked for, and if found only they are removed.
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
    // The title is shortened after its removal from the body, so what is cut off does not reappear
    // there.
    return {firstCharacters(title, 200), SearchText::trimmed(kept.join(u'\n'))};
}

std::vector<SlideRecord> read(const PdfDocument &document, const QStringList &notes, const std::vector<bool> &skipped,
                              const QString &thumbs)
{
    QDir().mkpath(thumbs);
    std::vector<SlideRecord> records;
    for (int i = 0; i < document.pageCount(); ++i) {
        if (!document.hasPage(i))
            continue;
        SlideRecord record;
        // Numbers follow the page index, so an absent page leaves a gap and does not shift the
        // slides after it.
        record.number = i + 1;
        std::tie(record.title, record.body) = titleAndBody(document.text(i));
        // Either list may be shorter than the document: further slides get no notes and are not
        // skipped.
        record.notes = i < notes.size() ? SearchText::trimmed(notes[i]) : QString();
        record.skipped = size_t(i) < skipped.size() && skipped[size_t(i)];
        // Stored before the thumbnail is tried, so a failure below costs the picture and not the
        // record.
        records.push_back(record);

        // The crop box fitted into 640 × 400, its proportions kept.
        const QSizeF shown = shownSize(document, i, document.cropBox(i));
        if (shown.width() <= 0 || shown.height() <= 0)
            continue;
        // The tighter side decides: 960 × 540 gives the smaller of 0.667 and 0.741, hence 640 ×
        // 360. Smaller pages are enlarged in the same way.
        const double scale = std::min(640.0 / shown.width(), 400.0 / shown.height());
        const QSize size(std::max(1, int(std::lround(shown.width() * scale))), std::max(1, int(std::lround(shown.height() * scale))));
        const QImage thumbnail = document.render(i, size);
        if (thumbnail.isNull())
            continue;
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier
        // thumbnail as it was.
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

// Renders the crop box at the given width in pixels, the height following its proportions: 960 ×
// 540 at 1600 becomes 1600 × 900. Gives a null image for an unusable width, a missing page or an
// empty box.
QImage render(const PdfDocument &document, int index, double width)
{
    if (!std::isfinite(width) || width <= 0 || !document.hasPage(index))
        return {};
    const QSizeF shown = shownSize(document, index, document.cropBox(index));
    if (shown.width() <= 0 || shown.height() <= 0)
        return {};
    const double scale = width / shown.width();
    const double pixelWidth = std::floor(width);
    const double pixelHeight = std::round(shown.height() * scale);
    // Checked while still doubles, because converting a value beyond the range of int is
    // undefined.
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > maximumPixels || pixelHeight > maximumPixels)
        return {};
    return document.render(index, QSize(int(pixelWidth), int(pixelHeight)));
}

std::optional<QByteArray> singlePagePDF(const PdfDocument &document, int index)
{
    return document.singlePagePdf(index);
}

// Keeps the recognised lines that add something to the known text, in their given order.
QString newLines(const std::vector<RecognizedLine> &lines, const QString &knownText)
{
    const QStringList knownWords = wordsOf(SearchText::folded(knownText));
    const QSet<QString> known(knownWords.begin(), knownWords.end());
    QStringList kept;
    for (const RecognizedLine &recognized : lines) {
        // Compared as float so that a confidence of exactly 0.4 is kept: widened to double, 0.4f
        // is slightly more than 0.4.
        if (float(recognized.confidence) < 0.4f)
            continue;
        const QString line = SearchText::squeezed(recognized.text);
        if (Graphemes::count(line) <= 2)
            continue;
        const QStringList words = wordsOf(SearchText::folded(line));
        // Without this, a line of mere punctuation would divide by zero below.
        if (words.isEmpty())
            continue;
        const auto fresh = std::count_if(words.begin(), words.end(), [&](const QString &w) { return !known.contains(w); });
        // More than 40% of the words must be new: two out of five are too few, three are enough. A
        // repeated word counts each time.
        if (double(fresh) / double(words.size()) > 0.4)
            kept.append(line);
    }
    return kept.join(u'\n');
}

// Returns a copy made under the lock, so the caller can use it after the lock is released. An
// empty list is a known picture without text; no value means the picture is not stored.
std::optional<std::vector<RecognizedLine>> PictureTexts::find(const QByteArray &picture) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_lines.constFind(picture);
    if (found == m_lines.cend())
        return std::nullopt;
    return *found;
}

void PictureTexts::insert(const QByteArray &picture, std::vector<RecognizedLine> lines)
{
    std::lock_guard lock(m_mutex);
    m_lines.insert(picture, std::move(lines));
}

namespace {

// Paints each of the page's words that the known text holds with the colour around it, so the
// picture keeps only what the slide's own text does not say. Pictures of an unrotated page only.
void hideKnownWords(QImage &picture, const PdfPageText &page, const QSet<QString> &known, double pixelsPerPoint)
{
    for (const PdfPageText::Run &run : page.runs) {
        const QStringList words = wordsOf(SearchText::folded(page.text.mid(run.start, run.length)));
        // One unknown word leaves the whole run visible, and so does a run without words.
        if (words.isEmpty() || !std::all_of(words.cbegin(), words.cend(), [&](const QString &word) { return known.contains(word); }))
            continue;
        // A few pixels more than the word's box: its letters' soft edges go too.
        const QRect box = QRectF(run.box.topLeft() * pixelsPerPoint, run.box.bottomRight() * pixelsPerPoint)
                              .toAlignedRect()
                              .adjusted(-3, -3, 3, 3)
                              .intersected(picture.rect());
        // A box that lies outside the picture has nothing to cover.
        if (box.width() < 1 || box.height() < 1)
            continue;
        // The commonest colour just around the box.
        QHash<QRgb, int> around;
        // One pixel beyond the box on each side; at the picture's edge the ring falls back on the
        // box's own border.
        const QRect ring = box.adjusted(-1, -1, 1, 1).intersected(picture.rect());
        for (int x = ring.left(); x <= ring.right(); ++x) {
            ++around[picture.pixel(x, ring.top())];
            ++around[picture.pixel(x, ring.bottom())];
        }
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            ++around[picture.pixel(ring.left(), y)];
            ++around[picture.pixel(ring.right(), y)];
        }
        QRgb fill = qRgb(255, 255, 255);
        int most = 0;
        for (auto it = around.cbegin(); it != around.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                fill = it.key();
            }
        }
        // Writes whole QRgb values, so the picture must have 32 bits per pixel; `imageText`
        // converts it before the call.
        for (int y = box.top(); y <= box.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)) + box.left(), box.width(), fill);
    }
}

// Where anything stands out from its ground: the bounds of the 16-pixel squares whose lightest
// and darkest pixels differ by more than a faint letter's contrast, a few pixels added around;
// empty for a plain picture (a flat colour or a gentle gradient).
QRect drawnPart(const QImage &picture)
{
    constexpr int square = 16;
    constexpr int contrast = 40;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // Rounded up so that a partial square at the right edge counts: 1600 pixels make 100 columns,
    // 1610 make 101.
    const int columns = (grey.width() + square - 1) / square;
    // Starting from the opposite extremes lets the first pixel of a square set both values.
    std::vector<uchar> lowest(size_t(columns), 255), highest(size_t(columns), 0);
    QRect drawn;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            lowest[size_t(x / square)] = std::min(lowest[size_t(x / square)], line[x]);
            highest[size_t(x / square)] = std::max(highest[size_t(x / square)], line[x]);
        }
        // A row of squares is judged at its last line, or at the picture's last: 900 lines make 56
        // full rows and one of four lines.
        if ((y + 1) % square != 0 && y + 1 != grey.height())
            continue;
        const int row = y / square;
        for (int column = 0; column < columns; ++column) {
            if (highest[size_t(column)] - lowest[size_t(column)] > contrast)
                drawn |= QRect(column * square, row * square, square, square);
        }
        std::fill(lowest.begin(), lowest.end(), uchar(255));
        std::fill(highest.begin(), highest.end(), uchar(0));
    }
    // The intersection also trims partial squares, which are entered at full size and may reach
    // past the edge.
    return drawn.isEmpty() ? QRect() : drawn.adjusted(-8, -8, 8, 8).intersected(picture.rect());
}

} // namespace

// The order matters: known words are covered before the crop, so that they do not widen it, and
// the crop precedes the key, so that the key describes just what the recognizer would see. An
// empty result can mean no picture, nothing new or a failed recognition.
QString imageText(const PdfDocument &document, int index, const QString &knownText, TextRecognizer::Engine &engine,
                  PictureTexts *seen)
{
    QImage picture = render(document, index, 1600);
    if (picture.isNull())
        return {};
    const QStringList knownWords = wordsOf(SearchText::folded(knownText));
    // Word boxes are scaled but not turned, so on a rotated page they would cover the wrong
    // places. There nothing is painted over, and `newLines` alone drops what is known.
    if (!knownWords.isEmpty() && document.rotation(index) == 0) {
        const QRectF crop = document.cropBox(index);
        if (crop.width() > 0) {
            picture = picture.convertToFormat(QImage::Format_RGB32);
            hideKnownWords(picture, document.text(index), QSet<QString>(knownWords.cbegin(), knownWords.cend()),
                           double(picture.width()) / crop.width());
        }
    }
    const QRect drawn = drawnPart(picture);
    if (drawn.isEmpty())
        return {};
    picture = picture.copy(drawn);
    QByteArray key;
    if (seen) {
        const QImage bits = picture.convertToFormat(QImage::Format_RGB32);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The size goes into the key because the same bytes could form a picture of 10 × 20 or of
        // 20 × 10.
        hash.addData(QByteArray::number(bits.width()) + 'x' + QByteArray::number(bits.height()));
        for (int y = 0; y < bits.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(bits.constScanLine(y)), qsizetype(bits.width()) * 4));
        key = hash.result();
        // The store holds the lines as recognised, so they are filtered here against this slide's
        // own text, which may differ from that of the slide first read.
        if (const auto lines = seen->find(key))
            return newLines(*lines, knownText);
    }
    const TextRecognizer::Engine::Result result = engine.recognize(picture);
    // A failure is not stored, so the same picture is tried again at the next call.
    if (!result.error.isEmpty())
        return {};
    if (seen)
        seen->insert(key, result.lines);
    return newLines(result.lines, knownText);
}

} // namespace PDFDeckReader
