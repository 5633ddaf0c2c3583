/*
 * Turns one deck file into slide records and writes a numbered JPEG for each slide into a folder
 * the caller names. readWithoutRendering works from the package itself, while readPDF and
 * readRendered both hand an opened PDF to PDFDeckReader. readImageText is a later pass over
 * records already made: it opens the PDF again and fills in the slides not yet marked done.
 * Whether text was cut to the limits travels back with the slides, as a field or through a
 * pointer.
 */
#include "DeckIndexer.h"

#include "ODPReader.h"
#include "PDFDeckReader.h"
#include "PPTXReader.h"
#include "PdfDocument.h"
#include "SlideArt.h"
#include "XmlPart.h"
#include "ZipReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace DeckIndexer {

namespace {

// The preview a deck carries: "preview.jpg" in the file read as a ZIP archive, else in the
// package folder.
std::optional<QByteArray> preview(const QString &path)
{
    const QString name = u"preview.jpg"_s;
    if (QFileInfo(path).isFile()) {
        // A path that is a file is tried only as an archive: when it does not open or holds no
        // such entry, the answer is nothing and the folder lookup below is not reached.
        const ZipReader::Opened zip = ZipReader::open(path);
        if (zip.reader) {
            const ZipReader::Read read = zip.reader->read(name);
            if (read.ok() && read.bytes)
                return read.bytes;
        }
        return std::nullopt;
    }
    QFileInfo inside(path + u'/' + name);
    // isFile() follows links, so the isSymLink() test is what keeps a linked preview from being
    // read.
    if (inside.isFile() && !inside.isSymLink()) {
        QFile file(inside.filePath());
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return std::nullopt;
}

} // namespace

QString truncatedNote()
{
    return u"Only part of this deck's text could be kept"_s;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A short write stops the chain before commit(). QSaveFile then drops its temporary file, and
    // whatever stood at the path before stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString deckName(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    // Only the last extension goes, and a leading dot is not taken for one: "talk.v2.key" gives
    // "talk.v2", while ".key" stays ".key".
    return dot > 0 ? file.left(dot) : file;
}

SlideRecord placeholderSlide(const QString &path)
{
    SlideRecord slide;
    slide.number = 1;
    slide.title = deckName(path);
    return slide;
}

Slides readWithoutRendering(DeckKind kind, const QString &path, const QString &thumbs)
{
    QDir().mkpath(thumbs);
    // A picture per slide: the package's cover for slide 1 when it has one, else a text card.
    const auto pictures = [&thumbs](const std::vector<SlideRecord> &slides, const std::optional<QByteArray> &cover) {
        for (const SlideRecord &slide : slides) {
            // Pictures are named by slide number, so slide 3 gets "3.jpg". A slide for which no
            // card can be made simply has no picture.
            const QString picture = thumbs + u'/' + QString::number(slide.number) + u".jpg"_s;
            if (slide.number == 1 && cover) {
                writeFile(picture, *cover);
            } else if (const auto card = SlideArt::textCard(slide.title, slide.body, slide.number)) {
                writeFile(picture, *card);
            }
        }
    };
    if (kind == DeckKind::powerpoint) {
        const ZipReader::Opened zip = ZipReader::open(path);
        if (zip.reader) {
            std::optional<PPTXReader::Result> read = PPTXReader::read(*zip.reader);
            if (read && !read->slides.empty()) {
                // The cards are drawn before bounded() cuts the texts, so they are made from the
                // full title and body.
                pictures(read->slides, read->thumbnail);
                // bounded() does the cutting as well as reporting it, so it must stand left of the
                // ||. The other way round, a deck the reader had already truncated would skip it.
                const bool truncated = XmlPart::bounded(read->slides) || read->truncated;
                return {std::move(read->slides), DeckQuality::textOnly, truncated};
            }
        }
    }
    if (kind == DeckKind::impress) {
        std::optional<ODPReader::Result> read = ODPReader::read(path);
        if (read && !read->slides.empty()) {
            pictures(read->slides, std::nullopt);
            return {std::move(read->slides), DeckQuality::textOnly, read->truncated};
        }
    }
    if (const auto picture = preview(path))
        writeFile(thumbs + u"/1.jpg"_s, *picture);
    return {{placeholderSlide(path)}, DeckQuality::pending};
}

std::optional<std::vector<SlideRecord>> readPDF(const QString &path, const QString &thumbs, bool *truncated)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(path);
    if (!document || document->isLocked() || !PDFDeckReader::looksLikeDeck(*document))
        return std::nullopt;
    std::vector<SlideRecord> slides = PDFDeckReader::read(*document, {}, {}, thumbs);
    if (slides.empty())
        return std::nullopt;
    const bool cut = XmlPart::bounded(slides);
    // Written only on success; the early returns above leave the caller's variable untouched.
    if (truncated)
        *truncated = cut;
    return slides;
}

std::vector<SlideRecord> readRendered(const QString &pdf, const QStringList &notes, const std::vector<bool> &skipped,
                                      const QString &thumbs, bool *truncated)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(pdf);
    if (!document || document->isLocked())
        return {};
    // No looksLikeDeck() test here, unlike readPDF: the PDF is a deck's own rendering, whatever
    // its pages look like.
    std::vector<SlideRecord> slides = PDFDeckReader::read(*document, notes, skipped, thumbs);
    const bool cut = XmlPart::bounded(slides);
    if (truncated)
        *truncated = cut;
    return slides;
}

std::vector<SlideRecord> readImageText(const QString &pdf, std::vector<SlideRecord> slides,
                                       TextRecognizer::Engine &engine, PDFDeckReader::PictureTexts *seen)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(pdf);
    if (!document || document->isLocked()) {
        // With no PDF to read there is nothing to wait for, so the slides are marked done rather
        // than left pending.
        for (SlideRecord &slide : slides)
            slide.imageTextDone = true;
        return slides;
    }
    for (SlideRecord &slide : slides) {
        // Slides count from 1 and pages from 0, so slide 3 is page index 2. The range is tested on
        // slide.number itself, before the narrowed index is used.
        const int index = int(slide.number - 1);
        if (slide.imageTextDone || slide.number < 1 || slide.number > document->pageCount() || !document->hasPage(index))
            continue;
        slide.imageText = PDFDeckReader::imageText(*document, index, slide.title + u' ' + slide.body, engine, seen);
        slide.imageTextDone = true;
    }
    return slides;
}

void removeTree(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat() describes a link rather than its target, so a link to a folder fails the S_ISDIR
    // test below and is unlinked like a file.
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(native.constData());
        return;
    }
    // FTW_PHYS: links are not followed; FTW_DEPTH: a folder after its contents.
    ::nftw(native.constData(), [](const char *entry, const struct stat *, int type, struct FTW *) {
        // With FTW_DEPTH a folder normally arrives as FTW_DP, once it has been emptied. FTW_DNR is
        // a folder that could not be read, which rmdir() removes only if it is empty.
        if (type == FTW_DP || type == FTW_D || type == FTW_DNR)
            ::rmdir(entry);
        else
            ::unlink(entry);
        // Zero keeps the walk going, so one entry that cannot be removed does not spare the rest.
        // The 32 below limits how many folders are held open at once, not the depth, and FTW_MOUNT
        // keeps the walk on one file system.
        return 0;
    }, 32, FTW_PHYS | FTW_DEPTH | FTW_MOUNT);
}

} // namespace DeckIndexer
