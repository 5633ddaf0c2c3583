/*
 * Runs one indexing pass at a time over the user's folders: a worker walks the roots, new or
 * changed decks are read one by one for their text, those that can be converted are rendered in
 * batches, and picture text is recognized last. Each stage hands work to a worker and goes on in
 * the callback, so control travels through callbacks rather than one long loop. The pass keeps its
 * position in `m_pass`; callbacks carry the generation they began under, and `stop()` or
 * `rebuild()` raises `m_generation` to make them stale. A run starts under the store's lock with
 * `m_running` set, and ends through `passDone()` and `finishRun()`, which wait for publishing and
 * disk writes before giving the lock back.
 */
#include "PassScheduler.h"

#include "SlideLibrary.h"
#include "SlideStore.h"

#include "Clock.h"
#include "DeckIndexer.h"
#include "KeynoteBridge.h"
#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

// Filled on a worker and moved to `walked()`, so the store is only compared with it there and not
// touched during the walk.
struct PassScheduler::Walk
{
    std::vector<FoundDeck> found;
    QSet<QString> unavailableRoots; // missing or unreadable: an unmounted drive is not an empty one
    QSet<QString> missing;          // the asked-about paths where nothing is
    // Asked once per walk and then kept in the pass, so its decks are all routed on the same
    // answer.
    bool installed = false;
};

// What the worker made of one deck. Pictures and a rendered PDF wait in `staging` until the GUI
// thread moves them into the deck's folder.
struct PassScheduler::ReadResult
{
    Route route = Route::pdf;
    FoundDeck deck;
    QString staging;
    std::optional<std::vector<SlideRecord>> slides; // pdf: nothing when the file is no deck
    DeckQuality quality = DeckQuality::pending;
    std::optional<KeynoteBridge::Failure> failure; // withKeynote
    QString note;
    // Ends up as `renderFailed` on the stored record, which makes `changeTest()` leave an
    // unchanged deck alone.
    bool failed = false;
    bool stuck = false;     // timed out in the user's own copy of the app
    bool publishes = false; // the index is published after every fifth such deck
    bool truncated = false; // text was cut to the deck limits
};

namespace {

// Uses `lstat`, which does not follow links: a symbolic link whose target is gone still counts as
// being there. An error of any kind reads as absent, which is why `walked()` also checks that the
// root was available.
bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Tells a root that really has no decks from one that cannot be read now; both would give an empty
// scan, but only the first may lead to removals.
bool listable(const QString &folder)
{
    QDir dir(folder);
    return dir.exists() && dir.isReadable() && QFileInfo(folder).isDir();
}

} // namespace

namespace {
constexpr double refreshInterval = 1200;
constexpr double keynotePoll = 0.1;
constexpr double quitPoll = 2.0;
constexpr double lockRetry = 30;
} // namespace

PassScheduler::PassScheduler(SlideLibrary &library, SlideStore &store) : m_library(library), m_store(store) {}

// Raising the generation marks work still out as stale, and dropping the ticket lets go of the
// picture runs.
PassScheduler::~PassScheduler()
{
    ++m_generation;
    m_imageTicket.reset();
}

// The caller has set `m_running` and holds the store's lock; `finishRun()` calls this again
// without letting go of either. A new `PassState` replaces the old one, so positions and counts
// start from zero.
void PassScheduler::beginPass()
{
    m_pass = std::make_unique<PassState>();
    m_pass->generation = m_generation;
    m_library.setActivity(SlideLibrary::Activity::scanning());

    // Roots, settings and known paths are copied here because the worker must not read the library
    // or the store while the GUI thread changes them.
    const QStringList roots = m_library.roots();
    QStringList asked;
    for (const DeckRecord &record : std::as_const(m_store.decks()))
        asked << record.path;
    // Files known not to be decks are asked about too, so their entries can be dropped once the
    // files are gone.
    asked << m_store.notDecks().keys();
    auto bridge = m_library.m_keynote;
    m_library.onWorker<Walk>(
        [roots, includePDFs = m_library.m_settings.includePDFs, placeholder = m_library.isPlaceholder, asked, bridge] {
            Walk walk;
            walk.found = Scanner(roots, includePDFs, placeholder).scan();
            for (const QString &root : roots) {
                if (!listable(root))
                    walk.unavailableRoots.insert(root);
            }
            for (const QString &path : asked) {
                if (!exists(path))
                    walk.missing.insert(path);
            }
            walk.installed = bridge->installed();
            return walk;
        },
        [this, generation = m_generation](Walk walk) { walked(generation, std::move(walk)); });
}

// Brings the store in line with the disk before any reading: drops records that no longer belong,
// then queues the decks that need work. A stale walk changes nothing and still goes through
// `passDone()`, since otherwise the run would stay open with the lock held.
void PassScheduler::walked(quint64 generation, Walk walk)
{
    if (stale(generation) || !m_pass)
        return passDone();
    m_library.m_lastScan = m_library.m_platform.clock().now();

    const QStringList roots = m_library.roots();
    // A copy of the records, because the loop removes entries from the map it was taken from.
    const QList<DeckRecord> snapshot = m_store.decks().values();
    for (const DeckRecord &record : snapshot) {
        const auto root = std::find_if(roots.cbegin(), roots.cend(),
                                       [&](const QString &r) { return SlideLibrary::insideRoot(record.path, r); });
        // A folder the user took off the list takes its decks with it, even though the files may
        // still exist.
        if (root == roots.cend()) {
            m_store.remove(record.id);
            continue;
        }
        // Under a root that cannot be read now, a deck is not known to be gone.
        const bool rootAvailable = !std::any_of(roots.cbegin(), roots.cend(), [&](const QString &r) {
            return walk.unavailableRoots.contains(r) && SlideLibrary::insideRoot(record.path, r);
        });
        if (rootAvailable && walk.missing.contains(record.path))
            m_store.remove(record.id);
    }
    m_store.dropNotDecks(walk.missing);

    m_pass->installed = walk.installed;
    for (FoundDeck &deck : walk.found) {
        if (changeTest(deck, walk.installed))
            m_pass->list.push_back(std::move(deck));
    }
    // Removals reach the published index now, before reading starts, which may take long.
    m_store.publishIndex();
    nextDeck();
}

// Decides whether a deck needs work, cheapest reasons first. New files and those whose size or
// time differs go in at once; an unchanged one goes in only when it still lacks its rendering and
// a conversion has a chance now.
bool PassScheduler::changeTest(const FoundDeck &deck, bool installed) const
{
    if (deck.kind == DeckKind::pdf) {
        const auto known = m_store.notDecks().constFind(deck.path);
        // A PDF already judged to be no deck is skipped until its modification time changes, so it
        // is not opened again in each pass.
        if (known != m_store.notDecks().cend() && known.value() == deck.modified)
            return false;
    }
    const auto record = m_store.decks().constFind(DeckRecord::idFor(deck.path));
    if (record == m_store.decks().cend())
        return true;
    if (record->size != deck.size || record->modified != deck.modified)
        return true;
    if (deck.kind == DeckKind::pdf || record->quality == DeckQuality::full)
        return false;
    // An unchanged deck with text only is worth another try when the app is installed, no earlier
    // conversion failed for good and permission is not refused. Without `renderFailed`, a broken
    // file would be converted in every pass.
    return installed && !record->renderFailed && m_library.m_blocker.kind != SlideLibrary::Blocker::Kind::notAuthorized;
}

// The pass's main step, entered again after each deck and each batch. The loop goes on by itself
// only past decks that need no reading; otherwise it returns, and `deckRead()` moves `position` on
// and calls back. Once the list is used up, later calls fall through to rendering or to the end of
// the list.
void PassScheduler::nextDeck()
{
    while (m_pass && m_pass->position < m_pass->list.size()) {
        if (stale(m_pass->generation))
            return passDone();
        const size_t i = m_pass->position;
        const FoundDeck deck = m_pass->list[i];
        m_library.setActivity(SlideLibrary::Activity::indexing(int(i), int(m_pass->list.size()), QFileInfo(deck.path).fileName()));
        const bool known = m_store.decks().contains(DeckRecord::idFor(deck.path));
        const QString app = KeynoteBridge::appName();
        if (deck.kind == DeckKind::pdf)
            return readDeck(deck, Route::pdf, {}, false, true);
        if (!m_pass->installed)
            return readDeck(deck, Route::withoutKeynote, app + u" isn't installed"_s, false, true);
        if (m_library.m_blocker.kind == SlideLibrary::Blocker::Kind::notAuthorized) {
            // Only a deck the store does not know is read here; a known one keeps its record, even
            // an older version, until it can be converted. It is not marked failed, so
            // `changeTest()` offers it again once the blocker is gone.
            if (!known)
                return readDeck(deck, Route::withoutKeynote, u"Folivo isn't allowed to use "_s + app, false, false);
        } else if (m_library.m_blocker.kind == SlideLibrary::Blocker::Kind::keynoteStuck) {
            if (!known)
                return readDeck(deck, Route::withoutKeynote, u"Waiting for "_s + app, false, false);
        } else if (!m_library.m_keynote->running() || m_library.m_keynote->ownsKeynote || m_useOpenKeynote) {
            // Searchable from its text at once; converted, with its pictures, after the list.
            m_pass->keynoteUsed = true;
            m_pass->toRender.push_back(deck);
            const auto record = m_store.decks().constFind(DeckRecord::idFor(deck.path));
            // A deck whose stored size and time already match has its text, so it is only queued
            // for rendering and the loop moves on.
            if (record == m_store.decks().cend() || record->size != deck.size || record->modified != deck.modified)
                return readDeck(deck, Route::withoutKeynote, {}, false, true);
        } else {
            ++m_pass->waiting;
            // Starts the poll that schedules a new pass once the user quits the app.
            watchKeynoteQuit();
            if (!known)
                return readDeck(deck, Route::withoutKeynote, u"Waiting for "_s + app, false, false);
        }
        // Held back, left as it is, or text already current and waiting for its rendering.
        ++m_pass->position;
    }
    // A blocker a conversion raised holds the rest back; they stay text only until a later pass.
    const bool blocked = m_library.m_blocker.kind == SlideLibrary::Blocker::Kind::notAuthorized || m_library.m_blocker.kind == SlideLibrary::Blocker::Kind::keynoteStuck;
    // A blocker leaves `toRender` unfinished on purpose: going on would run into the same refusal
    // or the same hung app for each remaining batch.
    if (m_pass && m_pass->renderPosition < m_pass->toRender.size() && !blocked)
        return renderNext();
    if (m_pass)
        finishList();
}

// Reads one deck's text on a worker into a fresh staging folder. The arguments are captured by
// value, as the caller's deck is a local that is gone by the time the worker runs. `failed` and
// `note` pass through untouched to the record.
void PassScheduler::readDeck(const FoundDeck &deck, Route route, const QString &note, bool failed, bool publishes)
{
    const QString staging = m_store.newStagingFolder();
    const quint64 generation = m_pass->generation;
    auto back = [this, generation, publishes](ReadResult result) {
        result.publishes = publishes;
        deckRead(generation, std::move(result));
    };
    m_library.onWorker<ReadResult>(
        [deck, staging, route, note, failed] {
            ReadResult result;
            result.route = route;
            result.deck = deck;
            result.staging = staging;
            result.note = note;
            result.failed = failed;
            QDir().mkpath(staging);
            const QString thumbs = staging + u"/thumbs"_s;
            if (route == Route::pdf) {
                result.slides = DeckIndexer::readPDF(deck.path, thumbs, &result.truncated);
                result.quality = DeckQuality::full;
            } else {
                DeckIndexer::Slides read = DeckIndexer::readWithoutRendering(deck.kind, deck.path, thumbs);
                result.slides = std::move(read.slides);
                result.quality = read.quality;
                result.truncated = read.truncated;
            }
            return result;
        },
        back);
}

// Files the result and advances the list. The staging folder is either handed to the store or
// discarded on each path, so none is left lying about.
void PassScheduler::deckRead(quint64 generation, ReadResult result)
{
    if (stale(generation) || !m_pass) {
        m_library.discardLater(result.staging);
        return passDone();
    }
    const FoundDeck &deck = result.deck;
    const QString id = DeckRecord::idFor(deck.path);

    // No slides on the PDF route means the file is not a deck. Its time is remembered for
    // `changeTest()`, and a record from when it was one is removed.
    if (result.route == Route::pdf && !result.slides) {
        m_store.addNotDeck(deck.path, deck.modified);
        m_store.saveNotDecks();
        if (m_store.decks().contains(id))
            m_store.remove(id);
        m_library.discardLater(result.staging);
    } else {
        storeRead(result);
    }

    ++m_pass->position;
    // Goes by place in the list, not by a count of such decks: it publishes when `position` has
    // just become 5, 10, 15 and so on. If the fifth deck was skipped or does not publish, the next
    // chance is at 10.
    if (result.publishes && m_pass->position % 5 == 0)
        m_store.publishIndex();
    nextDeck();
}

// Turns a result into a new record and gives its staging folder to the store. `result.slides` must
// hold a value, as it is dereferenced unchecked; `deckRead()` and `deckRendered()` sort out the
// empty cases first. The slides are moved out, so the result is spent afterwards.
void PassScheduler::storeRead(ReadResult &result)
{
    const FoundDeck &deck = result.deck;
    const QString id = DeckRecord::idFor(deck.path);
    {
        DeckRecord record;
        record.id = id;
        record.path = deck.path;
        record.kind = result.route == Route::pdf ? DeckKind::pdf : deck.kind;
        record.size = deck.size;
        record.modified = deck.modified;
        record.indexed = m_library.m_platform.clock().now();
        record.quality = result.quality;
        if (result.route == Route::withoutKeynote) {
            // None for a deck read for its text ahead of its conversion.
            if (!result.note.isEmpty())
                record.note = result.note;
            record.renderFailed = result.failed;
        }
        if (result.truncated) {
            // Partial, and not rendered again while the file stays as it is.
            if (record.quality == DeckQuality::full)
                record.quality = DeckQuality::textOnly;
            record.note = DeckIndexer::truncatedNote();
            // A rendered deck that was cut is stored as text only, which `changeTest()` would
            // otherwise take as a reason to convert it again in each pass.
            record.renderFailed = result.route == Route::withKeynote || record.renderFailed;
        }
        record.slides = std::move(*result.slides);
        m_store.store(record, result.staging);
    }
}

// Converts the next batch in one run of the app. Twenty decks go as runs of 8, 8 and 4, with
// `renderPosition` at 0, 8 and 16; after each, `nextDeck()` decides whether another may follow.
void PassScheduler::renderNext()
{
    if (stale(m_pass->generation))
        return passDone();
    // A few decks to a run: the office starts once for them, and a run that hangs holds back no
    // more than these.
    constexpr size_t decksPerRun = 8;
    const size_t first = m_pass->renderPosition;
    // Every deck's text is searchable before the first conversion.
    if (first == 0)
        m_store.publishIndex();
    const size_t count = std::min(decksPerRun, m_pass->toRender.size() - first);
    std::vector<FoundDeck> batch(m_pass->toRender.begin() + qsizetype(first), m_pass->toRender.begin() + qsizetype(first + count));
    m_library.setActivity(SlideLibrary::Activity::indexing(int(first), int(m_pass->toRender.size()), QFileInfo(batch.front().path).fileName()));
    std::vector<QString> stagings;
    // Staging folders are named here and only created on the worker, so the store is asked on its
    // own thread.
    for (size_t i = 0; i < batch.size(); ++i)
        stagings.push_back(m_store.newStagingFolder());
    const quint64 generation = m_pass->generation;
    // Noted before the run, since the run itself may change who owns the app; compared again when
    // a timeout comes back.
    const bool ownedBefore = m_library.m_keynote->ownsKeynote;
    withKeynote([this, batch, stagings, generation, ownedBefore](std::function<void()> release) {
        auto bridge = m_library.m_keynote;
        m_library.onWorker<std::vector<ReadResult>>(
            [bridge, batch, stagings] {
                std::vector<KeynoteBridge::Job> jobs;
                for (size_t i = 0; i < batch.size(); ++i) {
                    QDir().mkpath(stagings[i]);
                    // The time allowed grows with the file: a size of 20,000,000 gives 45 + 30 =
                    // 75, and from 130,000,000 up the cap of 240 holds.
                    const double timeout = std::min(45.0 + 1.5 * double(batch[i].size) / 1'000'000.0, 240.0);
                    jobs.push_back({batch[i].path, stagings[i] + u"/deck.pdf"_s, timeout});
                }
                // Outcomes are read by index, so outcome `i` belongs to job, deck and staging
                // folder `i`.
                auto outcomes = bridge->renderMany(jobs);
                std::vector<ReadResult> results(batch.size());
                for (size_t i = 0; i < batch.size(); ++i) {
                    ReadResult &result = results[i];
                    result.route = Route::withKeynote;
                    result.deck = batch[i];
                    result.staging = stagings[i];
                    if (auto *failure = std::get_if<KeynoteBridge::Failure>(&outcomes[i])) {
                        result.failure = *failure;
                        continue;
                    }
                    const auto &made = std::get<KeynoteBridge::Rendered>(outcomes[i]);
                    result.slides = DeckIndexer::readRendered(jobs[i].pdf, made.notes, made.skipped, stagings[i] + u"/thumbs"_s,
                                                              &result.truncated);
                    result.quality = DeckQuality::full;
                }
                return results;
            },
            [this, generation, release, ownedBefore](std::vector<ReadResult> results) {
                // Comes before the stale check: a stopped pass must also free the app, or queued
                // work would wait for ever.
                release();
                if (stale(generation) || !m_pass) {
                    for (const ReadResult &result : results)
                        m_library.discardLater(result.staging);
                    return passDone();
                }
                for (ReadResult &result : results) {
                    if (result.failure && result.failure->kind == KeynoteBridge::Failure::Kind::timedOut)
                        result.stuck = !ownedBefore && !m_library.m_keynote->ownsKeynote && m_library.m_keynote->running();
                    deckRendered(std::move(result));
                }
                // The whole batch counts as handled, failures included, so a bad deck cannot make
                // the same batch run again.
                m_pass->renderPosition += results.size();
                m_store.publishIndex();
                nextDeck();
            });
    });
}

// Settles one conversion. Success replaces the text record in full; failure keeps its text and
// adds only the reason. A refusal or a stuck app also raises a blocker, which `nextDeck()` sees
// before the next batch.
void PassScheduler::deckRendered(ReadResult result)
{
    const FoundDeck &deck = result.deck;
    const QString app = KeynoteBridge::appName();
    std::optional<QString> note;
    if (result.failure) {
        using Kind = KeynoteBridge::Failure::Kind;
        switch (result.failure->kind) {
        case Kind::notInstalled:
            note = app + u" isn't installed"_s;
            break;
        case Kind::notAuthorized:
            m_library.setBlocker(SlideLibrary::Blocker::notAuthorized());
            note = u"Folivo isn't allowed to use "_s + app;
            break;
        case Kind::timedOut:
            if (result.stuck)
                m_library.setBlocker(SlideLibrary::Blocker::keynoteStuck(QFileInfo(deck.path).fileName()));
            note = app + u" couldn't open this file"_s;
            break;
        case Kind::failed:
            note = app + u" couldn't open this file"_s;
            break;
        }
    } else if (!result.slides || result.slides->empty()) {
        note = app + u"'s PDF was empty"_s;
    }
    const auto now = m_store.decks().constFind(DeckRecord::idFor(deck.path));
    // Removed, or read again as another version, while it was converted: what is stored stays.
    const bool current = now != m_store.decks().cend() && now->size == deck.size && now->modified == deck.modified;
    if (!note) {
        if (current)
            return storeRead(result);
        return m_library.discardLater(result.staging);
    }
    m_library.discardLater(result.staging);
    if (!current)
        return;
    // The text read before the conversion stays, with why there are no pictures.
    DeckRecord record = *now;
    // A missing app or a refused permission says nothing about the file, so the deck stays open to
    // a later try. A timeout, a failed conversion or an empty PDF is held against it until the
    // file changes.
    const bool failed = !result.failure || (result.failure->kind != KeynoteBridge::Failure::Kind::notInstalled
                                            && result.failure->kind != KeynoteBridge::Failure::Kind::notAuthorized);
    // A note that the text was cut stays, as it describes the text that is being kept.
    if (record.note != DeckIndexer::truncatedNote())
        record.note = *note;
    record.renderFailed = failed || record.renderFailed;
    m_store.store(record);
}

// Ends the reading and rendering part. The waiting notice is raised only when no blocker is set,
// so it does not cover a graver one. If decks were queued for the app, `finishedBatch()` runs
// first, in turn with other users of the app.
void PassScheduler::finishList()
{
    if (m_pass->waiting > 0 && m_library.m_blocker.kind == SlideLibrary::Blocker::Kind::none)
        m_library.setBlocker(SlideLibrary::Blocker::keynoteOpen(m_pass->waiting));
    if (!m_pass->keynoteUsed)
        return finishPass();
    const quint64 generation = m_pass->generation;
    withKeynote([this, generation](std::function<void()> release) {
        auto bridge = m_library.m_keynote;
        m_library.onWorker<bool>(
            [bridge] {
                bridge->finishedBatch();
                return true;
            },
            [this, generation, release](bool) {
                release();
                if (stale(generation) || !m_pass)
                    return passDone();
                finishPass();
            });
    });
}

void PassScheduler::finishPass()
{
    // Leave to use the user's open copy lasts for one pass; the next one asks again.
    m_useOpenKeynote = false;
    m_store.publishIndex();
    if (!m_library.m_settings.readImageText)
        return passDone();
    // The pictures are read from the decks' PDFs, once every one is in its deck's folder.
    m_store.afterWrites([this, generation = m_pass->generation] {
        if (!m_pass || stale(generation))
            return passDone();
        readImageText();
    });
}

// Collects the fully rendered decks with slides still unread and totals those slides for the
// progress display. The decks are copies, so `imageDeckRead()` can later compare them with what
// the store holds by then.
void PassScheduler::readImageText()
{
    const auto pendingPictures = [](const DeckRecord &deck) {
        return deck.quality == DeckQuality::full
            && std::any_of(deck.slides.cbegin(), deck.slides.cend(), [](const SlideRecord &slide) { return !slide.imageTextDone; });
    };
    for (const DeckRecord &deck : m_library.sortedDecks(pendingPictures)) {
        m_pass->imageTotal += int(std::count_if(deck.slides.cbegin(), deck.slides.cend(),
                                                [](const SlideRecord &slide) { return !slide.imageTextDone; }));
        m_pass->imageDecks.push_back(deck);
    }
    nextImageDeck();
}

// Starts recognition for the next deck, or ends the pass. A waiting rerun ends it early, as the
// new pass collects the slides still unread again.
void PassScheduler::nextImageDeck()
{
    if (!m_pass || stale(m_pass->generation) || m_pass->imagePosition >= m_pass->imageDecks.size()
        || !m_library.m_settings.readImageText || m_rerun)
        return passDone();
    const DeckRecord &deck = m_pass->imageDecks[m_pass->imagePosition];
    m_library.setActivity(SlideLibrary::Activity::readingImages(m_pass->imageDone, m_pass->imageTotal));
    m_pass->waitingForImages = true;
    const quint64 generation = m_pass->generation;
    // Still one deck at a time, its slides shared out over the recognizer's workers in runs of
    // one pending slide each (a few runs a core at most), so a slide with a large picture holds
    // up no other; the deck is stored once every run is back. The ticket holds every run's ticket.
    const std::vector<SlideRecord> &slides = deck.slides;
    const auto pending = size_t(std::count_if(slides.cbegin(), slides.cend(), [](const SlideRecord &slide) { return !slide.imageTextDone; }));
    // At least one run and at most four per core; with 3 slides pending on a machine of 4 cores
    // this gives 3.
    const size_t readers = std::clamp(pending, size_t(1), size_t(4 * std::max(QThread::idealThreadCount(), 1)));
    std::vector<size_t> starts{0};
    for (size_t i = 0, seen = 0; i < slides.size() && starts.size() < readers; ++i) {
        seen += slides[i].imageTextDone ? 0 : 1;
        // A cut comes after slide `i` once its share of pending slides is reached. With 5 slides,
        // pending at 0, 2 and 4, and 3 readers, the cuts fall at 1 and 3, so the runs are 0, 1-2
        // and 3-4. Slides already done travel along, which keeps the deck complete when the runs
        // are joined.
        if (seen * readers >= pending * starts.size() && i + 1 < slides.size() && seen < pending)
            starts.push_back(i + 1);
    }
    struct Runs
    {
        std::vector<std::vector<SlideRecord>> read;
        size_t left = 0;
    };
    // Shared by the runs' callbacks, which outlive this call. Each fills its own place `k`, so
    // slides are joined in deck order whichever run ends first.
    auto runs = std::make_shared<Runs>();
    runs->read.resize(starts.size());
    runs->left = starts.size();
    auto tickets = std::make_shared<std::vector<TextRecognizer::Ticket>>();
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : slides.size();
        std::vector<SlideRecord> part(slides.begin() + qsizetype(starts[k]), slides.begin() + qsizetype(end));
        tickets->push_back(m_library.m_platform.textRecognizer().run(
            [this, generation, runs, k, pdf = m_library.pdfURL(deck), part = std::move(part),
             seen = m_pass->pictureTexts](TextRecognizer::Engine &engine) -> std::function<void()> {
                auto read = std::make_shared<std::vector<SlideRecord>>(DeckIndexer::readImageText(pdf, part, engine, seen.get()));
                return [this, generation, runs, k, read] {
                    runs->read[k] = std::move(*read);
                    // The counter has no lock, so these returned functions have to run one after
                    // another on the pass's thread. The last one in joins the parts.
                    if (--runs->left > 0)
                        return;
                    std::vector<SlideRecord> whole;
                    for (std::vector<SlideRecord> &run : runs->read)
                        std::move(run.begin(), run.end(), std::back_inserter(whole));
                    imageDeckRead(generation, std::move(whole));
                };
            }));
    }
    m_imageTicket = tickets;
}

// Stores one deck's recognized text and moves on. Progress counts the slides that were pending
// when the deck was taken, so the total is reached even when the result is dropped.
void PassScheduler::imageDeckRead(quint64 generation, std::vector<SlideRecord> slides)
{
    if (!m_pass || stale(generation))
        return passDone();
    m_pass->waitingForImages = false;
    const DeckRecord &taken = m_pass->imageDecks[m_pass->imagePosition];
    m_pass->imageDone += int(std::count_if(taken.slides.cbegin(), taken.slides.cend(),
                                           [](const SlideRecord &slide) { return !slide.imageTextDone; }));
    const auto now = m_store.decks().constFind(taken.id);
    // A deck removed or read again meanwhile keeps what it has now.
    if (now != m_store.decks().cend() && now->modified == taken.modified) {
        // Starts from the stored record and swaps only the slides, so its other fields keep their
        // present values.
        DeckRecord record = *now;
        record.slides = std::move(slides);
        m_store.store(record);
        m_store.publishIndex();
    }
    ++m_pass->imagePosition;
    nextImageDeck();
}

// Calling it again while watching does nothing, so there is only one timer chain. The first
// refresh is asked for only if the library has started.
void PassScheduler::start()
{
    if (m_watching)
        return;
    m_watching = true;
    armTimer();
    watchKeynoteQuit();
    if (m_library.m_started)
        scheduleRefresh(2.0);
}

// A one-shot timer that arms itself again, so refreshes go on until `stop()` cancels it.
void PassScheduler::armTimer()
{
    m_timer = m_library.m_platform.scheduler().after(refreshInterval, [this] {
        scheduleRefresh(requestDelay);
        armTimer();
    });
}

// Keeps at most one poll going, and only while watching and while the app runs. When the app has
// quit, ownership is cleared, and a pass is requested only if decks were waiting for that.
void PassScheduler::watchKeynoteQuit()
{
    if (!m_watching || m_quitPoll.isActive() || !m_library.m_keynote->running())
        return;
    m_quitPoll = m_library.m_platform.scheduler().after(quitPoll, [this] {
        if (m_library.m_keynote->running()) {
            watchKeynoteQuit();
            return;
        }
        m_library.m_keynote->ownsKeynote = false;
        if (m_library.m_blocker.kind == SlideLibrary::Blocker::Kind::keynoteOpen) {
            m_library.setBlocker(SlideLibrary::Blocker::none());
            scheduleRefresh(requestDelay);
        }
    });
}

// Cancels the timers, makes work under way stale and drops any rerun. A pass in the middle of a
// read or conversion ends itself when its callback finds it stale.
void PassScheduler::stop()
{
    m_watching = false;
    m_timer.cancel();
    m_quitPoll.cancel();
    m_pendingRefresh.cancel();
    m_rerun = false;
    // A pass under way stops at its next deck; one waiting for the store's load does not begin.
    ++m_generation;
    m_imageTicket.reset();
    // This run holds the lock but has no pass yet, so there is no callback to end it and it is
    // closed here.
    if (std::exchange(m_passAfterLoad, false)) {
        m_running = false;
        m_store.releaseLock();
    }
    // With its ticket dropped, a pass waiting for pictures is ended here instead of counting on
    // their callbacks.
    if (m_pass && m_pass->waitingForImages)
        passDone();
}

void PassScheduler::scheduleRefresh(double delay)
{
    if (!m_library.autoRefresh)
        return;
    m_pendingRefresh = m_library.m_platform.scheduler().after(delay, [this] { runRequested(); });
}

// Takes an age in seconds; a library not yet scanned counts as stale.
void PassScheduler::refreshIfStale(double age)
{
    if (!m_library.m_lastScan || double(m_library.m_lastScan->msecsTo(m_library.m_platform.clock().now())) / 1000.0 > age)
        scheduleRefresh(requestDelay);
}

void PassScheduler::resume()
{
    m_library.setBlocker(SlideLibrary::Blocker::none());
    scheduleRefresh(requestDelay);
}

void PassScheduler::useKeynoteNow()
{
    m_useOpenKeynote = true;
    m_library.setBlocker(SlideLibrary::Blocker::none());
    scheduleRefresh(requestDelay);
}

// Queues work that needs the app to itself. The work gets a release function and must call it when
// done, or nothing after it in the queue is served.
void PassScheduler::withKeynote(std::function<void(std::function<void()>)> work)
{
    m_keynoteQueue.push_back(std::move(work));
    serveKeynote();
}

void PassScheduler::serveKeynote()
{
    if (m_keynoteQueue.empty() || m_keynoteWait.isActive())
        return;
    if (m_keynoteInUse) {
        m_keynoteWait = m_library.m_platform.scheduler().after(keynotePoll, [this] { serveKeynote(); });
        return;
    }
    auto work = std::move(m_keynoteQueue.front());
    m_keynoteQueue.erase(m_keynoteQueue.begin());
    m_keynoteInUse = true;
    // Makes release count once: a second call would otherwise free the app while the next piece of
    // work is using it.
    auto released = std::make_shared<bool>(false);
    work([this, released] {
        if (std::exchange(*released, true))
            return;
        m_keynoteInUse = false;
        serveKeynote();
    });
}

// The gate to a pass. During a run, requests fold into one `m_rerun` flag, so five of them lead to
// one further pass. If the lock is taken it tries again later; if the store is still loading, the
// run is claimed now and `storeLoaded()` begins the pass.
void PassScheduler::runRequested()
{
    // The suite's tool and the stand-alone app share these settings: read again as the pass takes
    // the store's lock, so folders the other process added meanwhile are walked, not dropped.
    m_library.readSettings();
    if (!m_library.m_started)
        return;
    if (m_running) {
        m_rerun = true;
        return;
    }
    if (!m_store.ensureLock()) {
        // The other process is indexing into the same folder; look again later.
        scheduleRefresh(lockRetry);
        return;
    }
    m_running = true;
    m_rerun = false;
    if (m_store.loading()) {
        m_passAfterLoad = true;
        return;
    }
    beginPass();
}

// Common end for finished and stale passes. The pass goes first, so later callbacks find no
// `m_pass`; `m_running` stays set until `finishRun()`, so requests made meanwhile become a rerun.
void PassScheduler::passDone()
{
    m_pass.reset();
    m_imageTicket.reset();
    if (m_store.lockHeld())
        m_store.clearWorkFolder();
    // The run ends once what it stored is in the published index.
    m_store.publishAll([this] { finishRun(); });
}

// Calls itself again after pending writes, so the lock is not released with records still on their
// way to disk. A rerun then starts at once under the same lock.
void PassScheduler::finishRun()
{
    // And once what it stored is on disk.
    if (m_store.writing())
        return m_store.afterWrites([this] { finishRun(); });
    if (m_rerun && m_library.m_started) {
        m_rerun = false;
        m_library.readSettings(); // as runRequested() does: the pass that follows keeps the lock
        beginPass();
        return;
    }
    m_running = false;
    m_library.m_activity = SlideLibrary::Activity::idle();
    m_store.releaseLock();
    Q_EMIT m_library.changed();
}

void PassScheduler::storeLoaded()
{
    // The flag is cleared as it is read, so one claimed run begins one pass.
    if (std::exchange(m_passAfterLoad, false))
        beginPass();
}

// Forgets all that is indexed and starts over. The generation is raised before the store is
// emptied, so results still on their way cannot bring old records back.
void PassScheduler::rebuild()
{
    // A pass under way stops at its next deck and stores nothing more.
    ++m_generation;
    m_imageTicket.reset();
    // A load under way is dropped when it comes back.
    if (m_store.cancelLoad()) {
        if (m_library.m_activity.kind == SlideLibrary::Activity::Kind::loading)
            m_library.m_activity = SlideLibrary::Activity::idle();
        // The claimed run had only the cancelled load to wait for, so it is closed here; the
        // refresh asked for below starts a new one.
        if (std::exchange(m_passAfterLoad, false)) {
            m_running = false;
            m_store.releaseLock();
        }
    }
    m_store.forgetAll();
    // Marked before the lock is tried, so the wipe is still owed if another process holds it.
    m_store.setWipePending();
    if (m_running || m_store.lockHeld()) {
        m_store.wipeStore();
    } else if (m_store.ensureLock()) {
        m_store.releaseLock();
    }
    // Held by the other process: the wipe waits for the next run that holds the lock.
    if (m_running) {
        // The old pass ends as stale, and the flag makes `finishRun()` begin a full one right
        // after it.
        m_rerun = true;
        if (m_pass && m_pass->waitingForImages)
            passDone();
    }
    scheduleRefresh(requestDelay);
}
