/*
 * Turns a slide reference into something the user can see or use: a picture, a PDF page, a
 * clipboard entry, a file to drag, a deck opened at that slide or the slide added to another deck.
 * Copying and dragging gather paths on the calling thread, draw on a worker and report through a
 * callback, while opening and adding through the bridge's app go by way of withKeynote(). Open
 * documents and the words of the last page are kept without a lock, the small pictures behind a
 * mutex. highlights() depends on page() for the document and on pageWords() for the places of its
 * words.
 */
#include "SlideActions.h"

#include "PassScheduler.h"
#include "SlideStore.h"

#include "DeckIndexer.h"
#include "KeynoteBridge.h"
#include "PDFDeckReader.h"
#include "Pasteboard.h"
#include "PdfDocument.h"
#include "Platform.h"
#include "SearchText.h"
#include "Workspace.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int pdfCacheLimit = 6;
// In bytes, since each picture's cost is its pixel data: a 512 by 320 picture at 4 bytes a pixel
// costs 655360, so about 102 of them fit before the least recently used go.
constexpr int thumbnailCostLimit = 64 * 1024 * 1024;
constexpr double copyWidth = 1920;

// Nothing for a null image or a failed encoding, so a caller can tell "no picture" from an empty
// one.
std::optional<QByteArray> pngOf(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

// A slide drawn for the clipboard or a drag, on any thread: from the deck's PDF (opened here, since
// the library's open documents belong to the GUI thread), else from its stored small picture.
struct DrawnSlide
{
    std::optional<QByteArray> png;
    std::optional<QByteArray> onePagePdf;
};

// The PDF is used only if it opens and has the page; otherwise the stored picture is tried. Either
// result may stay empty, and the one-page PDF can come only from a document, never from the stored
// picture.
DrawnSlide drawSlide(const QString &pdf, const QString &picture, int index, bool withPdf)
{
    DrawnSlide drawn;
    const std::unique_ptr<PdfDocument> document = pdf.isEmpty() ? nullptr : PdfDocument::open(pdf);
    if (document && index >= 0 && index < document->pageCount() && document->hasPage(index)) {
        if (withPdf)
            drawn.onePagePdf = PDFDeckReader::singlePagePDF(*document, index);
        drawn.png = pngOf(PDFDeckReader::render(*document, index, copyWidth));
    } else if (!picture.isEmpty()) {
        drawn.png = pngOf(QImage(picture));
    }
    return drawn;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

SlideActions::SlideActions(SlideLibrary &library) : m_library(library), m_thumbnails(thumbnailCostLimit) {}

SlideActions::~SlideActions() = default;

// The lock is needed because thumbnail() may be filling or reading the cache on another thread.
void SlideActions::forgetPictures()
{
    std::lock_guard lock(m_thumbnailsMutex);
    m_thumbnails.clear();
}

// The id stays in the order list; page() takes it out before appending it again. A Page already
// handed out shares the document and keeps it alive.
void SlideActions::forgetDocument(const QString &id)
{
    m_pdfCache.remove(id);
}

void SlideActions::forgetAll()
{
    forgetPictures();
    m_pdfCache.clear();
    m_pdfCacheOrder.clear();
}

// Slides count from 1, so slide 3 of a deck is thumbs/3.jpg in that deck's folder. Whether the
// file exists is not checked here.
QString SlideActions::thumbnailFile(const SlideRef &ref) const
{
    // Only an id's own folder: no path is made from anything else.
    if (!DeckRecord::isValidId(ref.deckID) || ref.number < 1)
        return {};
    return m_library.deckFolder(ref.deckID) + u"/thumbs/"_s + QString::number(ref.number) + u".jpg"_s;
}

// The lock is let go while the file is read, so one slow read does not hold up other threads. Two
// threads may then load the same picture; the later insert replaces the earlier with equal
// content. A missing file is not remembered and is tried again on the next call.
QImage SlideActions::thumbnail(const SlideRef &ref) const
{
    const QString key = ref.identity();
    {
        // Even a lookup needs the lock: QCache moves the entry it finds to the front of its use
        // order. The image is copied out under it, because the pointer is good only until another
        // thread evicts the entry.
        std::lock_guard lock(m_thumbnailsMutex);
        if (const QImage *cached = m_thumbnails.object(key))
            return *cached;
    }
    const QString file = thumbnailFile(ref);
    if (file.isEmpty())
        return {};
    QImage image(file);
    if (image.isNull())
        return {};
    std::lock_guard lock(m_thumbnailsMutex);
    // The cache owns this new image and deletes it at once if its cost exceeds the whole limit,
    // which is why the local image is what gets returned. QCache counts cost as int here, so the
    // size is capned at INT_MAX.
    m_thumbnails.insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), INT_MAX)));
    return image;
}

// Only a deck of full quality has a page to show. A document that fails to open is not cached, so
// the next call tries again.
std::optional<SlideLibrary::Page> SlideActions::page(const SlideRef &ref)
{
    const auto deck = m_library.decks().constFind(ref.deckID);
    if (deck == m_library.decks().cend() || deck->quality != DeckQuality::full)
        return std::nullopt;
    std::shared_ptr<PdfDocument> document = m_pdfCache.value(ref.deckID);
    if (!document) {
        document = PdfDocument::open(m_library.pdfURL(*deck));
        if (!document)
            return std::nullopt;
        m_pdfCache.insert(ref.deckID, document);
        // forgetDocument() leaves the id in this list. Without the removal a reopened deck would
        // stand here twice, and its old entry would evict the new document early. With a limit of
        // 6, opening a seventh deck makes the list 7 long and the first id goes.
        m_pdfCacheOrder.removeAll(ref.deckID);
        m_pdfCacheOrder.append(ref.deckID);
        // Evicted in the order they were opened: one used again does not move.
        if (m_pdfCacheOrder.size() > pdfCacheLimit)
            m_pdfCache.remove(m_pdfCacheOrder.takeFirst());
    }
    const int index = int(ref.number - 1);
    // The number itself is tested as well as the index, so 0 or a negative number never reaches
    // the document.
    if (ref.number < 1 || index >= document->pageCount() || !document->hasPage(index))
        return std::nullopt;
    return SlideLibrary::Page{document, index};
}

// The callback gets true only if something was drawn and no later copy was asked for in the
// meantime; it may be empty.
void SlideActions::copy(const SlideRef &ref, std::function<void(bool)> done)
{
    // What the worker needs, taken here: it sees neither the library nor its open documents,
    // which belong to the GUI thread, so a library gone meanwhile costs nothing.
    QString pdf;
    QString deckName;
    if (const auto deck = m_library.decks().constFind(ref.deckID); deck != m_library.decks().cend()) {
        deckName = DeckIndexer::deckName(deck->path);
        if (deck->quality == DeckQuality::full)
            pdf = m_library.pdfURL(*deck);
    }
    const QString picture = thumbnailFile(ref);
    // Each request takes the next number, and finish compares it with the counter. If copies 4 and
    // 5 are both under way, 4 finds the counter at 5 and leaves clipboard and notice alone,
    // whichever is drawn first.
    const quint64 asked = ++m_copies;
    const auto finish = [this, asked, number = ref.number, deckName, done = std::move(done)](const PasteboardItem &item) {
        const bool copied = !item.entries.isEmpty();
        if (asked != m_copies) {
            // A later copy was asked for: the clipboard is that one's.
        } else if (!copied) {
            m_library.setNotice(SlideLibrary::Notice{u"Couldn't copy this slide"_s, true});
        } else {
            m_library.m_platform.pasteboard().write(item);
            if (!deckName.isEmpty())
                m_library.setNotice(SlideLibrary::Notice{u"Copied slide %1 of %2"_s.arg(number).arg(deckName), false});
        }
        if (done)
            done(copied && asked == m_copies);
    };
    // Captures values only, never this, because it runs on a worker. Both forms go into one item,
    // so the pasting app can take the PDF page or the picture.
    const auto draw = [pdf, picture, index = int(ref.number - 1)] {
        PasteboardItem item;
        const DrawnSlide drawn = drawSlide(pdf, picture, index, true);
        if (drawn.onePagePdf)
            item.set(u"application/pdf"_s, *drawn.onePagePdf);
        if (drawn.png)
            item.set(u"image/png"_s, *drawn.png);
        return item;
    };
    // Drawn beside a pass, which may be busy with one deck for minutes.
    m_library.onWorker<PasteboardItem>(draw, finish, true);
}

// The callback, if there is one, runs on every path, also when the deck is unknown or its file is
// gone.
void SlideActions::open(const SlideRef &ref, std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    const auto deck = m_library.decks().constFind(ref.deckID);
    if (deck == m_library.decks().cend())
        return finish();
    const QString path = deck->path;
    if (!QFileInfo::exists(path)) {
        m_library.setNotice(SlideLibrary::Notice{fileName(path) + u" isn't there any more"_s, true});
        return finish();
    }
    // A PowerPoint deck goes through the bridge only if the bridge's app is the desktop's default
    // for that file. Other decks are opened by the desktop, which is given the path and no slide
    // number.
    const bool throughBridge = m_library.m_keynote->installed()
        && (deck->kind == DeckKind::keynote
            || (deck->kind == DeckKind::powerpoint && m_library.m_platform.workspace().defaultApp(path) == KeynoteBridge::appId()));
    if (!throughBridge) {
        m_library.m_platform.workspace().open(path);
        return finish();
    }
    // The bridge opens the deck in the desktop's app at once: nothing here waits on a process.
    m_library.withKeynote([this, path, number = int(ref.number), finish](std::function<void()> release) {
        const std::optional<KeynoteBridge::Failure> failure = m_library.m_keynote->open(path, number);
        // Released before the outcome is handled, on success and failure alike, so the bridge's
        // turn does not last through notices and callbacks.
        release();
        if (!failure) {
            m_library.clearNotice();
            return finish();
        }
        if (failure->kind == KeynoteBridge::Failure::Kind::notAuthorized)
            m_library.setBlocker(SlideLibrary::Blocker::notAuthorized());
        // Any failure of the bridge, a missing permission included, still ends with the desktop
        // opening the deck.
        m_library.m_platform.workspace().open(path);
        finish();
    });
}

// Slides of a PDF deck, or of a deck no longer in the library, are refused with false and no
// notice.
void SlideActions::insert(const SlideRef &ref, std::function<void(bool)> done)
{
    const auto deck = m_library.decks().constFind(ref.deckID);
    if (deck == m_library.decks().cend() || deck->kind == DeckKind::pdf) {
        if (done)
            done(false);
        return;
    }
    const QString path = deck->path;
    m_library.withKeynote([this, path, number = int(ref.number), done](std::function<void()> release) {
        const auto result = m_library.m_keynote->insert(path, number);
        release();
        const QString app = KeynoteBridge::appName();
        bool added = false;
        // The result holds either a name, shown as the place the slide went to, or a Failure; the
        // std::get below relies on there being no third case.
        if (const QString *front = std::get_if<QString>(&result)) {
            // The two names are filled in by one arg() call, so a deck name that itself contains
            // "%3" is not taken for a placeholder.
            m_library.setNotice(SlideLibrary::Notice{u"Added slide %1 of %2 to %3"_s.arg(number).arg(DeckIndexer::deckName(path), *front), false});
            added = true;
        } else {
            const auto &failure = std::get<KeynoteBridge::Failure>(result);
            if (failure.kind == KeynoteBridge::Failure::Kind::notAuthorized) {
                m_library.setBlocker(SlideLibrary::Blocker::notAuthorized());
                m_library.setNotice(SlideLibrary::Notice{u"Allow Folivo to use "_s + app + u" first"_s, true});
            } else if (failure.kind == KeynoteBridge::Failure::Kind::failed && failure.message == u"NO_DECK"_s) {
                m_library.setNotice(SlideLibrary::Notice{u"Open the deck you're working on in "_s + app + u" first"_s, true});
            } else {
                m_library.setNotice(SlideLibrary::Notice{app + u" couldn't add the slide. Copy it instead (Ctrl+C)."_s, true});
            }
        }
        if (done)
            done(added);
    });
}

void SlideActions::reveal(const SlideRef &ref)
{
    if (const auto deck = m_library.decks().constFind(ref.deckID); deck != m_library.decks().cend())
        m_library.m_platform.workspace().reveal({deck->path});
}

// The callback gets nothing if the deck is unknown, no picture could be drawn, or the folder or
// file could not be written. It is called without a test, so it must hold a function.
void SlideActions::dragFile(const SlideRef &ref, std::function<void(std::optional<SlideDragFile>)> done)
{
    const auto deck = m_library.decks().constFind(ref.deckID);
    if (deck == m_library.decks().cend()) {
        done(std::nullopt);
        return;
    }
    const QString folder = m_library.m_supportDirectory + u"/Drag"_s;
    // The name comes from deck and slide number, so dragging the same slide again writes to the
    // same path.
    const QString path = folder + u'/' + DeckIndexer::deckName(deck->path) + u" \u2013 slide "_s + QString::number(ref.number)
        + u".png"_s;
    const QString pdf = deck->quality == DeckQuality::full ? m_library.pdfURL(*deck) : QString();
    const QString picture = thumbnailFile(ref);
    // Drawn beside a pass, as a copy is: the drag starts once the file is there.
    m_library.onWorker<std::optional<SlideDragFile>>(
        [folder, path, pdf, picture, index = int(ref.number - 1)]() -> std::optional<SlideDragFile> {
            // No one-page PDF is asked for, since only the PNG is written.
            const std::optional<QByteArray> png = drawSlide(pdf, picture, index, false).png;
            if (!png || !QDir().mkpath(folder) || !DeckIndexer::writeFile(path, *png))
                return std::nullopt;
            return SlideDragFile{path, *png};
        },
        std::move(done), true);
}

// Searched by number rather than used as a position, so the slides need not be complete or in
// order. The record is returned as a copy.
std::optional<SlideRecord> SlideActions::slide(const SlideRef &ref) const
{
    const auto deck = m_library.decks().constFind(ref.deckID);
    if (deck == m_library.decks().cend())
        return std::nullopt;
    for (const SlideRecord &slide : deck->slides) {
        if (slide.number == ref.number)
            return slide;
    }
    return std::nullopt;
}

// The pointer belongs to m_pageWords and is good only until the next call, which may replace it.
const SlideActions::PageWords *SlideActions::pageWords(const SlideLibrary::Page &page)
{
    // Comparing the locked document as well as the index catches a deck whose PDF was reopened:
    // the new document is another object, so the old words are not used. The weak pointer does not
    // keep an evicted document in memory.
    if (m_pageWords && m_pageWords->index == page.index && m_pageWords->document.lock() == page.document)
        return m_pageWords.get();
    m_pageWords.reset();
    const QRectF bounds = page.document->cropBox(page.index);
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return nullptr;

    auto words = std::make_unique<PageWords>();
    words->document = page.document;
    words->index = page.index;
    const PdfPageText text = page.document->text(page.index);
    int line = 0;
    for (size_t i = 0; i < text.runs.size(); ++i) {
        const PdfPageText::Run &run = text.runs[i];
        // Places are measured in the folded text, since folding may change a word's length and the
        // offsets of the page's own text would then drift.
        const qsizetype start = words->folded.size();
        words->folded += SearchText::folded(QStringView(text.text).mid(run.start, run.length));
        const QRectF r = run.box;
        const QRectF unit(r.x() / bounds.width(), r.y() / bounds.height(), r.width() / bounds.width(),
                          r.height() / bounds.height());
        words->placed.push_back({start, words->folded.size(), line, unit});
        // What stands between this word and the next: a space, a line break, or nothing.
        const qsizetype after = run.start + run.length;
        if (i + 1 < text.runs.size() && text.runs[i + 1].start > after) {
            if (SearchText::isNewline(text.text.at(after)))
                ++line;
            words->folded += u' ';
        }
    }
    m_pageWords = std::move(words);
    return m_pageWords.get();
}

// Gives one box for each match and line it touches, in unit coordinates of the page, and an empty
// list if the page cannot be had.
QList<QRectF> SlideActions::highlights(const SlideRef &ref, const QStringList &words)
{
    QList<QRectF> out;
    if (words.isEmpty())
        return out;
    const std::optional<SlideLibrary::Page> found = page(ref);
    if (!found)
        return out;
    const PageWords *page = pageWords(*found);
    if (!page)
        return out;
    const QString &folded = page->folded;
    const std::vector<PageWords::Placed> &placed = page->placed;

    for (const QString &word : words) {
        // Counted in code points, so a single character outside the basic plane, two QChars long,
        // is skipped like any other single letter.
        if (word.toUcs4().size() < 2)
            continue;
        const QString needle = SearchText::folded(word);
        // The search moves on by one character, so overlapping matches count: "ana" in "banana" is
        // found at 1 and at 3. Folding may leave nothing of a word, and an empty needle would
        // match everywhere.
        for (qsizetype at = folded.indexOf(needle); at >= 0 && !needle.isEmpty(); at = folded.indexOf(needle, at + 1)) {
            const qsizetype end = at + needle.size();
            QRectF lineBox;
            int lineOf = -1;
            for (const PageWords::Placed &run : placed) {
                // Both ranges exclude their end. With "hello" at 0 to 5 and "world" at 6 to 11,
                // "lo wo" covers 3 to 8 and touches both.
                if (run.end <= at || run.start >= end)
                    continue;
                // A match that runs on to another line closes its box here; united across lines,
                // it would cover everything between them. A run's whole box is marked, even if
                // only part of it matches.
                if (lineOf != run.line && !lineBox.isNull()) {
                    out << lineBox;
                    lineBox = {};
                }
                lineOf = run.line;
                lineBox = lineBox.isNull() ? run.box : lineBox.united(run.box);
            }
            if (!lineBox.isNull())
                out << lineBox;
        }
    }
    return out;
}
