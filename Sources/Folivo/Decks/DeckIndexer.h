#pragma once

#include "Models.h"
#include "PDFDeckReader.h"
#include "TextRecognizer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The reading of one deck, as the library's worker does it: plain values in, plain values out,
// and files written only into the folder it is given. No state; any thread.
namespace DeckIndexer {

struct Slides
{
    std::vector<SlideRecord> slides;
    DeckQuality quality = DeckQuality::pending;
    bool truncated = false; // text was left out to keep within the limits of XmlPart::bounded
};

// Why a deck whose text was cut to the limits is partial.
QString truncatedNote();


// A presentation deck without rendered pages: a PowerPoint or LibreOffice deck's text with a
// picture per slide (the package's cover for slide 1, else a text card), else one placeholder
// slide named after the file with the preview picture the deck carries, if any.
Slides readWithoutRendering(DeckKind kind, const QString &path, const QString &thumbs);

// A PDF file as a deck: one slide per page with its pictures, or nothing when it cannot be
// opened, is locked or does not look like a deck. Its text is XmlPart::bounded: `truncated` says
// whether it had to be.
std::optional<std::vector<SlideRecord>> readPDF(const QString &path, const QString &thumbs, bool *truncated = nullptr);

// A deck's rendered PDF, with the notes and skipped marks the render gave; no slides when the
// PDF cannot be opened. Its text is XmlPart::bounded, as readPDF's.
std::vector<SlideRecord> readRendered(const QString &pdf, const QStringList &notes, const std::vector<bool> &skipped,
                                      const QString &thumbs, bool *truncated = nullptr);

// Text in the pictures of the slides still pending; a slide whose page is missing stays pending,
// and every slide is done when the PDF cannot be opened. Pictures read before are looked up in
// `seen`, when given.
std::vector<SlideRecord> readImageText(const QString &pdf, std::vector<SlideRecord> slides,
                                       TextRecognizer::Engine &engine, PDFDeckReader::PictureTexts *seen = nullptr);

// The placeholder slide: the file's name without its extension as the title.
SlideRecord placeholderSlide(const QString &path);

// The deck's file name without its extension.
QString deckName(const QString &path);

// Writes a whole file through a temporary one renamed into place: a file cut short by a crash
// is never left; whether it was written.
bool writeFile(const QString &path, const QByteArray &bytes);

// Removes a file or folder with everything in it. A symbolic link is removed itself: nothing is
// deleted through one.
void removeTree(const QString &path);

} // namespace DeckIndexer
