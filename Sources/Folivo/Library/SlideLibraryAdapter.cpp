/*
 * Passes the search window's questions and commands on to the slide library and keeps no copy of
 * its state, so an answer is as current as the library's own. News travels the other way through
 * one signal connection. Two calls return a function instead of a result, so that the caller can
 * do the slow part elsewhere: a page render carries the path, page and width it needs, while the
 * front deck question keeps a pointer to the bridge.
 */
#include "SlideLibraryAdapter.h"

#include "KeynoteBridge.h"
#include "PDFDeckReader.h"
#include "PdfDocument.h"
#include "SlideLibrary.h"

SlideLibraryAdapter::SlideLibraryAdapter(SlideLibrary &library, QObject *parent)
    : SearchLibrary(parent), m_library(library)
{
    // Signal to signal: a listener on the same thread runs inside the library's own emit, before
    // the library's code goes on.
    connect(&m_library, &SlideLibrary::changed, this, &SearchLibrary::changed);
}

bool SlideLibraryAdapter::started() const
{
    return m_library.started();
}

LibraryActivity SlideLibraryAdapter::activity() const
{
    return m_library.activity();
}

LibraryBlocker SlideLibraryAdapter::blocker() const
{
    return m_library.blocker();
}

std::shared_ptr<const SearchIndex> SlideLibraryAdapter::index() const
{
    return m_library.index();
}

qsizetype SlideLibraryAdapter::deckCount() const
{
    return m_library.decks().size();
}

const DeckRecord *SlideLibraryAdapter::deck(const QString &id) const
{
    // The pointer leads into the library's own hash. A store, removal or load there can leave it
    // dangling, so look the deck up again after changed() instead of keeping it.
    const auto it = m_library.decks().constFind(id);
    return it == m_library.decks().cend() ? nullptr : &*it;
}

int SlideLibraryAdapter::folderCount() const
{
    return int(m_library.settings().folders.size());
}

std::optional<LibraryNotice> SlideLibraryAdapter::notice() const
{
    return m_library.notice();
}

void SlideLibraryAdapter::clearNotice()
{
    m_library.clearNotice();
}

void SlideLibraryAdapter::scheduleRefresh(double seconds)
{
    m_library.scheduleRefresh(seconds);
}

void SlideLibraryAdapter::refreshIfStale(double seconds)
{
    m_library.refreshIfStale(seconds);
}

QString SlideLibraryAdapter::keynoteName() const
{
    return KeynoteBridge::appName();
}

bool SlideLibraryAdapter::keynoteRunning() const
{
    const KeynoteBridge &bridge = m_library.keynote();
    // The check is a callable that may be unset; an unset one counts as not running, where calling
    // it would throw.
    return bridge.running && bridge.running();
}

bool SlideLibraryAdapter::ownsKeynote() const
{
    return m_library.keynote().ownsKeynote;
}

void SlideLibraryAdapter::withKeynote(std::function<void(std::function<void()>)> work)
{
    m_library.withKeynote(std::move(work));
}

std::function<std::optional<QString>()> SlideLibraryAdapter::frontDeckQuestion() const
{
    // Captures the bridge and not the adapter, so the function may outlive the adapter but not the
    // bridge.
    return [bridge = &m_library.keynote()] { return bridge->frontDeckName(); };
}

std::optional<SlideRecord> SlideLibraryAdapter::slide(const SlideRef &ref) const
{
    return m_library.slide(ref);
}

QImage SlideLibraryAdapter::thumbnail(const SlideRef &ref) const
{
    return m_library.thumbnail(ref);
}

std::function<QImage()> SlideLibraryAdapter::pageRender(const SlideRef &ref, double width) const
{
    const DeckRecord *record = deck(ref.deckID);
    // Slides count from 1 and pages from 0: slide 3 is page 2, and a number of 0 would ask for
    // page -1.
    if (!record || record->quality != DeckQuality::full || ref.number < 1)
        return {};
    // The worker opens the file itself: the library's open documents belong to the GUI thread.
    return [path = m_library.pdfURL(*record), page = int(ref.number - 1), width] {
        // The file may have gone or changed since the function was made, so opening it and the
        // page number are checked when it runs; a failure gives a null image.
        const std::unique_ptr<PdfDocument> document = PdfDocument::open(path);
        if (!document || !document->hasPage(page))
            return QImage();
        return PDFDeckReader::render(*document, page, width);
    };
}

QList<QRectF> SlideLibraryAdapter::highlights(const SlideRef &ref, const QStringList &words) const
{
    return m_library.highlights(ref, words);
}

void SlideLibraryAdapter::dragFile(const SlideRef &ref, std::function<void(std::optional<SlideDragFile>)> done)
{
    m_library.dragFile(ref, std::move(done));
}

void SlideLibraryAdapter::copy(const SlideRef &ref, std::function<void()> done)
{
    // Whether the copy worked is dropped here: done, which may be empty, only tells that the
    // attempt is over.
    m_library.copy(ref, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void SlideLibraryAdapter::open(const SlideRef &ref)
{
    m_library.open(ref);
}

void SlideLibraryAdapter::insert(const SlideRef &ref, std::function<void()> done)
{
    m_library.insert(ref, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void SlideLibraryAdapter::reveal(const SlideRef &ref)
{
    m_library.reveal(ref);
}
