#pragma once

#include "Models.h"
#include "TextRecognizer.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <QHash>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class PdfDocument;
struct PdfPageText;

// Reads PDF files as slide decks: tells decks from documents, makes one record per page with
// its title and body, draws page pictures and one-page copies, and reads text in a page's
// pictures. Plain functions without state; a document is used by one thread at a time.
namespace PDFDeckReader {

// No picture is drawn larger than this on either side: a sliver of a page drawn at a usual
// width would otherwise ask for gigabytes.
constexpr int maximumPixels = 16384;

// 3 to 600 pages, and at least 0.8 of the first 20 landscape (1.25 : 1 or wider, as shown).
bool looksLikeDeck(const PdfDocument &document);

// The page's title (the largest type, else its first line) and the rest of its text.
std::pair<QString, QString> titleAndBody(const PdfPageText &page);

// One record per page that can be had, numbered by page; notes and skipped marks by page index.
// Thumbnails "<number>.jpg" (640 × 400 at most) go to `thumbs`; failures there are ignored.
std::vector<SlideRecord> read(const PdfDocument &document, const QStringList &notes, const std::vector<bool> &skipped,
                              const QString &thumbs);

// The page's crop box `width` pixels wide, on white; null when it cannot be drawn.
QImage render(const PdfDocument &document, int index, double width);

std::optional<QByteArray> singlePagePDF(const PdfDocument &document, int index);

// The lines read in pictures met before, by picture: the same picture met again (in a deck and
// in its PDF export, or on several slides) is read once. Any thread.
class PictureTexts
{
public:
    std::optional<std::vector<RecognizedLine>> find(const QByteArray &picture) const;
    void insert(const QByteArray &picture, std::vector<RecognizedLine> lines);

private:
    mutable std::mutex m_mutex;
    QHash<QByteArray, std::vector<RecognizedLine>> m_lines;
};

// Text in the page's pictures that the slide's own text does not already hold, one line per
// line kept. The page's own words that `knownText` holds are painted over first, and only the
// part of the page where anything else is drawn is read: a page of nothing but its known text
// is not read at all. Pictures read before are looked up in `seen`, when given. Runs on a text
// recogniser's worker.
QString imageText(const PdfDocument &document, int index, const QString &knownText, TextRecognizer::Engine &engine,
                  PictureTexts *seen = nullptr);

// The lines of recognised text worth keeping: confident, longer than two characters, and made
// mostly of words that `knownText` lacks.
QString newLines(const std::vector<RecognizedLine> &lines, const QString &knownText);

} // namespace PDFDeckReader
