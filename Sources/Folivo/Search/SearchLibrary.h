#pragma once

#include "Models.h"
#include "SearchIndex.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What the slide library is doing now.
struct LibraryActivity
{
    enum class Kind { idle, loading, scanning, indexing, readingImages };
    Kind kind = Kind::idle;
    int done = 0;
    int total = 0;
    QString current; // indexing: the file name of the deck being read

    static LibraryActivity idle() { return {}; }
    // The stored decks are read and indexed.
    static LibraryActivity loading() { return {Kind::loading, 0, 0, {}}; }
    static LibraryActivity scanning() { return {Kind::scanning, 0, 0, {}}; }
    static LibraryActivity indexing(int done, int total, QString current)
    {
        return {Kind::indexing, done, total, std::move(current)};
    }
    static LibraryActivity readingImages(int done, int total) { return {Kind::readingImages, done, total, {}}; }
    friend bool operator==(const LibraryActivity &, const LibraryActivity &) = default;
};

// Why rendering through the presentation app is held back.
struct LibraryBlocker
{
    enum class Kind { none, keynoteOpen, keynoteStuck, notAuthorized };
    Kind kind = Kind::none;
    int waiting = 0; // keynoteOpen: decks waiting for the app
    QString deck;    // keynoteStuck: the deck it stopped on

    static LibraryBlocker none() { return {}; }
    static LibraryBlocker keynoteOpen(int waiting) { return {Kind::keynoteOpen, waiting, {}}; }
    static LibraryBlocker keynoteStuck(QString deck) { return {Kind::keynoteStuck, 0, std::move(deck)}; }
    static LibraryBlocker notAuthorized() { return {Kind::notAuthorized, 0, {}}; }
    friend bool operator==(const LibraryBlocker &, const LibraryBlocker &) = default;
};

// The one-line outcome of the last slide action, and whether it tells of a failure.
struct LibraryNotice
{
    QString text;
    bool failure = false;
    friend bool operator==(const LibraryNotice &, const LibraryNotice &) = default;
};

// A picture file of a slide written for a drag, with the PNG it holds.
struct SlideDragFile
{
    QString path;
    QByteArray png;
};

// The slide library as the search window and the tool's read-outs see it: its published state
// and its slide services. Everything here is called on the GUI thread unless it says otherwise;
// changed() follows every change of the state.
class SearchLibrary : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The user has started indexing.
    virtual bool started() const = 0;
    virtual LibraryActivity activity() const = 0;
    virtual LibraryBlocker blocker() const = 0;
    // The current index, shared: a search on a worker keeps the one it was given.
    virtual std::shared_ptr<const SearchIndex> index() const = 0;
    virtual qsizetype deckCount() const = 0;
    virtual const DeckRecord *deck(const QString &id) const = 0;
    // Entries of the folder list in the settings.
    virtual int folderCount() const = 0;
    virtual std::optional<LibraryNotice> notice() const = 0;
    virtual void clearNotice() = 0;

    // A pass after `seconds`; the newest request replaces a waiting one.
    virtual void scheduleRefresh(double seconds) = 0;
    // A pass soon when no scan finished yet or the last one is older than `seconds`.
    virtual void refreshIfStale(double seconds) = 0;

    // The presentation app: its name, whether it runs, and whether we started it.
    virtual QString keynoteName() const = 0;
    virtual bool keynoteRunning() const = 0;
    virtual bool ownsKeynote() const = 0;
    // Runs `work` on the GUI thread once no other operation drives the app, which stays held
    // until `work` calls `release`; one at a time, the indexer included.
    virtual void withKeynote(std::function<void(std::function<void()> release)> work) = 0;
    // The name of the app's front document; waits for the app, so it runs on a worker.
    virtual std::function<std::optional<QString>()> frontDeckQuestion() const = 0;

    // Slide services.
    virtual std::optional<SlideRecord> slide(const SlideRef &ref) const = 0;
    // The stored small picture; callable from any thread.
    virtual QImage thumbnail(const SlideRef &ref) const = 0;
    // Work that draws the slide's page `width` pixels wide, to be run on any one thread; empty
    // when the slide has no page.
    virtual std::function<QImage()> pageRender(const SlideRef &ref, double width) const = 0;
    // The places of the words on the slide's page, as fractions of it from its top-left corner.
    virtual QList<QRectF> highlights(const SlideRef &ref, const QStringList &words) const = 0;
    // Writes a picture file of the slide for a drag, drawn off the GUI thread; `done` gets it on
    // the GUI thread, or nothing when it cannot be written.
    virtual void dragFile(const SlideRef &ref, std::function<void(std::optional<SlideDragFile>)> done) = 0;
    // Copy and insert set the notice and then call `done` on the GUI thread (perhaps later).
    virtual void copy(const SlideRef &ref, std::function<void()> done) = 0;
    virtual void open(const SlideRef &ref) = 0;
    virtual void insert(const SlideRef &ref, std::function<void()> done) = 0;
    virtual void reveal(const SlideRef &ref) = 0;

Q_SIGNALS:
    void changed();
};
