// One indexing pass: the folder walk, the vanish step, the change test and routing of each deck,
// the readers, and text in pictures. Every step runs on the GUI thread except the walk and the
// reading itself; a pass of an older generation (after stop() or rebuild()) stops at its next step
// and what it was carrying is dropped.

#include "SlideLibrary.h"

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

// Filled by the worker and then moved to the GUI thread, so the two never work on it at once.
struct SlideLibrary::Walk
{
    std::vector<FoundDeck> found;
    QSet<QString> unavailableRoots; // missing or unreadable: an unmounted drive is not an empty one
    QSet<QString> missing;          // the asked-about paths where nothing is
    // Asked once for the whole pass, off the GUI thread; nextDeck() routes every deck by this one
    // answer.
    bool installed = false;
};

// What the worker made of one deck. Pictures and a rendered PDF wait in `staging` until the GUI
// thread moves them into the deck's folder.
struct SlideLibrary::ReadResult
{
    // Tells storeRead() which fields count: the note and the failed flag are used only for a deck
    // read without its rendering.
    Route route = Route::pdf;
    FoundDeck deck;
    QString staging;
    std::optional<std::vector<SlideRecord>> slides; // pdf: nothing when the file is no deck
    DeckQuality quality = DeckQuality::pending;
    std::optional<KeynoteBridge::Failure> failure; // withKeynote
    QString note;
    // Becomes the record's renderFailed, which keeps changeTest() from offering an unchanged deck
    // for conversion again.
    bool failed = false;
    bool stuck = false;     // timed out in the user's own copy of the app
    bool publishes = false; // the index is published after every fifth such deck
    bool truncated = false; // text was cut to the deck limits
};

namespace {

bool exists(const QString &path)
{
    // lstat looks at the entry itself, so a link whose target is gone still counts as present.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool listable(const QString &folder)
{
    QDir dir(folder);
    return dir.exists() && dir.isReadable() && QFileInfo(folder).isDir();
}

} // namespace

// The character after the root must be a slash: with root "/a/Decks", "/a/Decks/x.pdf" is inside
// and "/a/Decks2/x.pdf" is not. Roots other than "/" must therefore come without a trailing slash.
bool SlideLibrary::insideRoot(const QString &path, const QString &root)
{
    if (root == u"/"_s)
        return path.startsWith(u'/');
    return path == root || (path.startsWith(root) && path.size() > root.size() && path.at(root.size()) == u'/');
}

// Starts a pass and sends the folder walk to the worker. The worker gets copies of the roots,
// settings and known paths, because the maps they come from belong to the GUI thread.
void SlideLibrary::beginPass()
{
    m_pass = std::make_unique<PassState>();
    m_pass->generation = m_generation;
    setActivity(Activity::scanning());

    const QStringList roots = this->roots();
    QStringList asked;
    for (const DeckRecord &record : std::as_const(m_decks))
        asked << record.path;
    // Files remembered as no decks are asked about too, so that their entries go when the files
    // do.
    asked << m_notDecks.keys();
    auto bridge = m_keynote;
    onWorker<Walk>(
        [roots, includePDFs = m_settings.includePDFs, placeholder = isPlaceholder, asked, bridge] {
            Walk walk;
            // The roots are tested after the scan, so a drive that drops out during it and stays
            // away is marked unavailable rather than taken for empty.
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

// Applies the walk in a fixed order: drop the decks that are gone, choose those to read, publish,
// then start reading.
void SlideLibrary::walked(quint64 generation, Walk walk)
{
    if (stale(generation) || !m_pass)
        return passDone();
    m_lastScan = m_platform.clock().now();

    const QStringList roots = this->roots();
    // A copy, because the loop removes decks as it goes.
    const QList<DeckRecord> snapshot = m_decks.values();
    for (const DeckRecord &record : snapshot) {
        const auto root = std::find_if(roots.cbegin(), roots.cend(),
                                       [&](const QString &r) { return insideRoot(record.path, r); });
        // A deck outside every chosen folder goes at once, whether or not its file still exists.
        if (root == roots.cend()) {
            remove(record.id);
            continue;
        }
        // Under a root that cannot be read now, a deck is not known to be gone.
        const bool rootAvailable = !std::any_of(roots.cbegin(), roots.cend(), [&](const QString &r) {
            // Roots can be nested, so a single unavailable root that contains the deck is enough
            // to keep it.
            return walk.unavailableRoots.contains(r) && insideRoot(record.path, r);
        });
        if (rootAvailable && walk.missing.contains(record.path))
            remove(record.id);
    }
    // No check for unavailable roots here: losing such an entry costs only one more reading of the
    // file when it is found again.
    for (auto it = m_notDecks.begin(); it != m_notDecks.end();) {
        if (walk.missing.contains(it.key()))
            it = m_notDecks.erase(it);
        else
            ++it;
    }

    m_pass->installed = walk.installed;
    for (FoundDeck &deck : walk.found) {
        if (changeTest(deck, walk.installed))
            m_pass->list.push_back(std::move(deck));
    }
    // Published before any reading, so that removed decks leave the search results right away.
    publishIndex();
    nextDeck();
}

// True when the deck has to go on this pass's list. New decks and those with another size or
// modification time always do, apart from a PDF already found to be no deck at that same time.
bool SlideLibrary::changeTest(const FoundDeck &deck, bool installed) const
{
    if (deck.kind == DeckKind::pdf) {
        const auto known = m_notDecks.constFind(deck.path);
        if (known != m_notDecks.cend() && known.value() == deck.modified)
            return false;
    }
    const auto record = m_decks.constFind(DeckRecord::idFor(deck.path));
    if (record == m_decks.cend())
        return true;
    if (record->size != deck.size || record->modified != deck.modified)
        return true;
    if (deck.kind == DeckKind::pdf || record->quality == DeckQuality::full)
        return false;
    // An unchanged deck that has only its text returns when a conversion has a chance. One read
    // while the app was missing has renderFailed unset, so the first pass after installation takes
    // it up; one whose conversion failed waits until the file changes.
    return installed && !record->renderFailed && m_blocker.kind != Blocker::Kind::notAuthorized;
}

// The pass's main step, entered again after each reading and each run of conversions. A deck that
// needs reading leaves the loop and deckRead() moves the position on, so one deck is read at a
// time; a deck that needs none is stepped over here. Conversions start only when the list is
// through.
void SlideLibrary::nextDeck()
{
    while (m_pass && m_pass->position < m_pass->list.size()) {
        if (stale(m_pass->generation))
            return passDone();
        const size_t i = m_pass->position;
        const FoundDeck deck = m_pass->list[i];
        setActivity(Activity::indexing(int(i), int(m_pass->list.size()), QFileInfo(deck.path).fileName()));
        // While the app is unavailable, a known deck keeps what is stored, even if outdated, and a
        // new one is read for its text so that it can be found at all.
        const bool known = m_decks.contains(DeckRecord::idFor(deck.path));
        const QString app = KeynoteBridge::appName();
        if (deck.kind == DeckKind::pdf)
            return readDeck(deck, Route::pdf, {}, false, true);
        if (!m_pass->installed)
            return readDeck(deck, Route::withoutKeynote, app + u" isn't installed"_s, false, true);
        if (m_blocker.kind == Blocker::Kind::notAuthorized) {
            if (!known)
                return readDeck(deck, Route::withoutKeynote, u"Folivo isn't allowed to use "_s + app, false, false);
        } else if (m_blocker.kind == Blocker::Kind::keynoteStuck) {
            if (!known)
                return readDeck(deck, Route::withoutKeynote, u"Waiting for "_s + app, false, false);
        } else if (!m_keynote->running() || m_keynote->ownsKeynote || m_useOpenKeynote) {
            // Searchable from its text at once; converted, with its pictures, after the list.
            m_pass->keynoteUsed = true;
            m_pass->toRender.push_back(deck);
            const auto record = m_decks.constFind(DeckRecord::idFor(deck.path));
            // When the stored text already belongs to this version, only the conversion is left to
            // do.
            if (record == m_decks.cend() || record->size != deck.size || record->modified != deck.modified)
                return readDeck(deck, Route::withoutKeynote, {}, false, true);
        } else {
            // The count goes into the blocker that finishList() raises.
            ++m_pass->waiting;
            watchKeynoteQuit();
            if (!known)
                return readDeck(deck, Route::withoutKeynote, u"Waiting for "_s + app, false, false);
        }
        // Held back, left as it is, or text already current and waiting for its rendering.
        ++m_pass->position;
    }
    // A blocker a conversion raised holds the rest back; they stay text only until a later pass.
    const bool blocked = m_blocker.kind == Blocker::Kind::notAuthorized || m_blocker.kind == Blocker::Kind::keynoteStuck;
    // Reached again after each batch, so a blocker raised by one batch stops the next.
    if (m_pass && m_pass->renderPosition < m_pass->toRender.size() && !blocked)
        return renderNext();
    if (m_pass)
        finishList();
}

// Reads one deck on the worker into a staging folder of its own. The generation is taken now and
// travels with the result, so deckRead() can tell whether the pass that asked is still the current
// one.
void SlideLibrary::readDeck(const FoundDeck &deck, Route route, const QString &note, bool failed, bool publishes)
{
    const QString staging = newStagingFolder();
    const quint64 generation = m_pass->generation;
    auto back = [this, generation, publishes](ReadResult result) {
        result.publishes = publishes;
        deckRead(generation, std::move(result));
    };
    onWorker<ReadResult>(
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
                // No slides means that the file is no deck, which deckRead() remembers; an
                // unrendered presentation has no such case.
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

// Takes a reading back on the GUI thread, stores or drops it, and moves the list on by one. Each
// path has to dispose of the staging folder, by storing it with the deck or by discarding it.
void SlideLibrary::deckRead(quint64 generation, ReadResult result)
{
    if (stale(generation) || !m_pass) {
        discardLater(result.staging);
        return passDone();
    }
    const FoundDeck &deck = result.deck;
    const QString id = DeckRecord::idFor(deck.path);

    if (result.route == Route::pdf && !result.slides) {
        // Kept with the modification time, so the PDF is skipped until it is changed. A record
        // from when it still was a deck is removed.
        m_notDecks.insert(deck.path, deck.modified);
        saveNotDecks();
        if (m_decks.contains(id))
            remove(id);
        discardLater(result.staging);
    } else {
        storeRead(result);
    }

    ++m_pass->position;
    // Counted by position in the list: after the 5th, 10th and 15th deck, provided the one just
    // read publishes.
    if (result.publishes && m_pass->position % 5 == 0)
        publishIndex();
    nextDeck();
}

// Builds a new record, so nothing of an earlier version's note or flags carries over. The slides
// must be set: deckRead() handles a PDF without them first, and deckRendered() comes here only
// with a non-empty list.
void SlideLibrary::storeRead(ReadResult &result)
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
        record.indexed = m_platform.clock().now();
        record.quality = result.quality;
        if (result.route == Route::withoutKeynote) {
            // None for a deck read for its text ahead of its conversion.
            if (!result.note.isEmpty())
                record.note = result.note;
            record.renderFailed = result.failed;
        }
        // Lowering the quality also keeps the deck out of the picture reading, which takes only
        // full decks. Text cut before the conversion does not set renderFailed by itself, so that
        // deck can still be converted.
        if (result.truncated) {
            // Partial, and not rendered again while the file stays as it is.
            if (record.quality == DeckQuality::full)
                record.quality = DeckQuality::textOnly;
            record.note = DeckIndexer::truncatedNote();
            record.renderFailed = result.route == Route::withKeynote || record.renderFailed;
        }
        record.slides = std::move(*result.slides);
        // Hands over the staging folder along with the record, so the caller must not discard it
        // afterwards.
        store(record, result.staging);
    }
}

// Converts the next few decks as one job for the worker and returns to nextDeck(), which calls
// again until none are left. 19 decks go in runs of 8, 8 and 3.
void SlideLibrary::renderNext()
{
    if (stale(m_pass->generation))
        return passDone();
    // A few decks to a run: the office starts once for them, and a run that hangs holds back no
    // more than these.
    constexpr size_t decksPerRun = 8;
    const size_t first = m_pass->renderPosition;
    // Every deck's text is searchable before the first conversion.
    if (first == 0)
        publishIndex();
    const size_t count = std::min(decksPerRun, m_pass->toRender.size() - first);
    std::vector<FoundDeck> batch(m_pass->toRender.begin() + qsizetype(first), m_pass->toRender.begin() + qsizetype(first + count));
    setActivity(Activity::indexing(int(first), int(m_pass->toRender.size()), QFileInfo(batch.front().path).fileName()));
    std::vector<QString> stagings;
    for (size_t i = 0; i < batch.size(); ++i)
        stagings.push_back(newStagingFolder());
    const quint64 generation = m_pass->generation;
    // Noted before the run, since a conversion can change the ownership; the result handler needs
    // both values to tell whose app was stuck.
    const bool ownedBefore = m_keynote->ownsKeynote;
    withKeynote([this, batch, stagings, generation, ownedBefore](std::function<void()> release) {
        auto bridge = m_keynote;
        onWorker<std::vector<ReadResult>>(
            [bridge, batch, stagings] {
                std::vector<KeynoteBridge::Job> jobs;
                for (size_t i = 0; i < batch.size(); ++i) {
                    QDir().mkpath(stagings[i]);
                    // The limit grows with the file: 10,000,000 bytes give 60, and from
                    // 130,000,000 bytes on it stays at 240.
                    const double timeout = std::min(45.0 + 1.5 * double(batch[i].size) / 1'000'000.0, 240.0);
                    jobs.push_back({batch[i].path, stagings[i] + u"/deck.pdf"_s, timeout});
                }
                // Outcomes are matched to decks by index, so there must be one per job, in the
                // jobs' order.
                auto outcomes = bridge->renderMany(jobs);
                std::vector<ReadResult> results(batch.size());
                for (size_t i = 0; i < batch.size(); ++i) {
                    ReadResult &result = results[i];
                    result.route = Route::withKeynote;
                    result.deck = batch[i];
                    result.staging = stagings[i];
                    // One failed deck does not spoil the batch: its result carries the failure and
                    // no slides, and the others go on.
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
                // Released before the check for an older pass, so that a dropped pass does not
                // keep the bridge to itself.
                release();
                if (stale(generation) || !m_pass) {
                    for (const ReadResult &result : results)
                        discardLater(result.staging);
                    return passDone();
                }
                for (ReadResult &result : results) {
                    // The app counts as stuck only if it was not ours before or after the run and
                    // is still running.
                    if (result.failure && result.failure->kind == KeynoteBridge::Failure::Kind::timedOut)
                        result.stuck = !ownedBefore && !m_keynote->ownsKeynote && m_keynote->running();
                    deckRendered(std::move(result));
                }
                // Failed decks are passed over too, so none is tried twice in one pass.
                m_pass->renderPosition += results.size();
                publishIndex();
                nextDeck();
            });
    });
}

// Settles one converted deck. A note means that there are no pictures to store: the text record
// then stays and gains the reason. Without a note the rendered slides replace that record,
// provided it still describes the same version of the file.
void SlideLibrary::deckRendered(ReadResult result)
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
            setBlocker(Blocker::notAuthorized());
            note = u"Folivo isn't allowed to use "_s + app;
            break;
        case Kind::timedOut:
            // Other timeouts concern this deck alone and leave the rest of the list free to go on.
            if (result.stuck)
                setBlocker(Blocker::keynoteStuck(QFileInfo(deck.path).fileName()));
            note = app + u" couldn't open this file"_s;
            break;
        case Kind::failed:
            note = app + u" couldn't open this file"_s;
            break;
        }
    } else if (!result.slides || result.slides->empty()) {
        // An empty result is treated as a failure, or it would replace the text already stored
        // with nothing.
        note = app + u"'s PDF was empty"_s;
    }
    const auto now = m_decks.constFind(DeckRecord::idFor(deck.path));
    // Removed, or read again as another version, while it was converted: what is stored stays.
    const bool current = now != m_decks.cend() && now->size == deck.size && now->modified == deck.modified;
    if (!note) {
        if (current)
            return storeRead(result);
        return discardLater(result.staging);
    }
    discardLater(result.staging);
    if (!current)
        return;
    // The text read before the conversion stays, with why there are no pictures.
    DeckRecord record = *now;
    // A missing app or permission says nothing about the file, so the deck stays open for a later
    // pass. A timeout, another failure or an empty PDF closes it until the file changes.
    const bool failed = !result.failure || (result.failure->kind != KeynoteBridge::Failure::Kind::notInstalled
                                            && result.failure->kind != KeynoteBridge::Failure::Kind::notAuthorized);
    // The note about cut text takes precedence, since it still holds for the stored slides.
    if (record.note != DeckIndexer::truncatedNote())
        record.note = *note;
    record.renderFailed = failed || record.renderFailed;
    store(record);
}

// Closes the reading and converting part. The waiting decks are reported only if no other blocker
// stands, so that a more serious one is not overwritten.
void SlideLibrary::finishList()
{
    if (m_pass->waiting > 0 && m_blocker.kind == Blocker::Kind::none)
        setBlocker(Blocker::keynoteOpen(m_pass->waiting));
    // Without any deck meant for conversion there is no batch to close, and the trip to the worker
    // is saved.
    if (!m_pass->keynoteUsed)
        return finishPass();
    const quint64 generation = m_pass->generation;
    withKeynote([this, generation](std::function<void()> release) {
        auto bridge = m_keynote;
        onWorker<bool>(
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

void SlideLibrary::finishPass()
{
    // Leave to use the user's open app lasts for one pass only.
    m_useOpenKeynote = false;
    publishIndex();
    if (!m_settings.readImageText)
        return passDone();
    // The pictures are read from the decks' PDFs, once every one is in its deck's folder.
    afterWrites([this, generation = m_pass->generation] {
        // Checked again because stop() or a rebuild may have come while the writes were finishing.
        if (!m_pass || stale(generation))
            return passDone();
        readImageText();
    });
}

// Lists the decks with unread pictures and adds up their unread slides for the progress display.
// The decks are copied, so imageDeckRead() can later compare what was taken with what is stored.
void SlideLibrary::readImageText()
{
    const auto pendingPictures = [](const DeckRecord &deck) {
        return deck.quality == DeckQuality::full
            && std::any_of(deck.slides.cbegin(), deck.slides.cend(), [](const SlideRecord &slide) { return !slide.imageTextDone; });
    };
    for (const DeckRecord &deck : sortedDecks(pendingPictures)) {
        m_pass->imageTotal += int(std::count_if(deck.slides.cbegin(), deck.slides.cend(),
                                                [](const SlideRecord &slide) { return !slide.imageTextDone; }));
        m_pass->imageDecks.push_back(deck);
    }
    nextImageDeck();
}

void SlideLibrary::nextImageDeck()
{
    // Also ends early when the setting is switched off or another pass is wanted. Slides not
    // reached keep imageTextDone unset, so a later pass finds them again.
    if (!m_pass || stale(m_pass->generation) || m_pass->imagePosition >= m_pass->imageDecks.size()
        || !m_settings.readImageText || m_rerun)
        return passDone();
    const DeckRecord &deck = m_pass->imageDecks[m_pass->imagePosition];
    setActivity(Activity::readingImages(m_pass->imageDone, m_pass->imageTotal));
    m_pass->waitingForImages = true;
    const quint64 generation = m_pass->generation;
    // Still one deck at a time, its slides shared out over the recognizer's workers in runs of
    // one pending slide each (a few runs a core at most), so a slide with a large picture holds
    // up no other; the deck is stored once every run is back. The ticket holds every run's ticket.
    const std::vector<SlideRecord> &slides = deck.slides;
    const auto pending = size_t(std::count_if(slides.cbegin(), slides.cend(), [](const SlideRecord &slide) { return !slide.imageTextDone; }));
    // At least one run, even with nothing pending, and at most four per core.
    const size_t readers = std::clamp(pending, size_t(1), size_t(4 * std::max(QThread::idealThreadCount(), 1)));
    std::vector<size_t> starts{0};
    // Cuts the deck so that each run gets an even share of the pending slides. With 10 pending
    // slides and 4 runs, the starts are 0, 3, 5 and 8. Slides already done go along with a
    // neighbour, and no run begins after the last pending slide, as it would have nothing to read.
    for (size_t i = 0, seen = 0; i < slides.size() && starts.size() < readers; ++i) {
        seen += slides[i].imageTextDone ? 0 : 1;
        if (seen * readers >= pending * starts.size() && i + 1 < slides.size() && seen < pending)
            starts.push_back(i + 1);
    }
    struct Runs
    {
        std::vector<std::vector<SlideRecord>> read;
        size_t left = 0;
    };
    // Shared by the callbacks of all runs. The counter is a plain number, so those callbacks must
    // run on one thread.
    auto runs = std::make_shared<Runs>();
    runs->read.resize(starts.size());
    runs->left = starts.size();
    auto tickets = std::make_shared<std::vector<TextRecognizer::Ticket>>();
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : slides.size();
        // Each run owns its slides, done ones included, so the joined runs give the complete deck.
        std::vector<SlideRecord> part(slides.begin() + qsizetype(starts[k]), slides.begin() + qsizetype(end));
        tickets->push_back(m_platform.textRecognizer().run(
            [this, generation, runs, k, pdf = pdfURL(deck), part = std::move(part),
             seen = m_pass->pictureTexts](TextRecognizer::Engine &engine) -> std::function<void()> {
                auto read = std::make_shared<std::vector<SlideRecord>>(DeckIndexer::readImageText(pdf, part, engine, seen.get()));
                return [this, generation, runs, k, read] {
                    // Runs may finish in any order; storing by run number keeps the slides in deck
                    // order.
                    runs->read[k] = std::move(*read);
                    if (--runs->left > 0)
                        return;
                    // Only the last run to return gets here, so the deck is handed on once.
                    std::vector<SlideRecord> whole;
                    for (std::vector<SlideRecord> &run : runs->read)
                        std::move(run.begin(), run.end(), std::back_inserter(whole));
                    imageDeckRead(generation, std::move(whole));
                };
            }));
    }
    m_imageTicket = tickets;
}

// Stores one deck's picture texts and moves to the next. Only the slides are replaced, in a copy
// of the present record, so its other fields keep any change made in the meantime.
void SlideLibrary::imageDeckRead(quint64 generation, std::vector<SlideRecord> slides)
{
    if (!m_pass || stale(generation))
        return passDone();
    m_pass->waitingForImages = false;
    const DeckRecord &taken = m_pass->imageDecks[m_pass->imagePosition];
    // Counted from the copy taken before reading, so the progress reaches its total even when a
    // deck's result is dropped.
    m_pass->imageDone += int(std::count_if(taken.slides.cbegin(), taken.slides.cend(),
                                           [](const SlideRecord &slide) { return !slide.imageTextDone; }));
    const auto now = m_decks.constFind(taken.id);
    // A deck removed or read again meanwhile keeps what it has now.
    if (now != m_decks.cend() && now->modified == taken.modified) {
        DeckRecord record = *now;
        record.slides = std::move(slides);
        store(record);
        publishIndex();
    }
    ++m_pass->imagePosition;
    nextImageDeck();
}
