#include "SlideStore.h"

#include "PassScheduler.h"
#include "SlideActions.h"
#include "SlideLibrary.h"

#include "DeckIndexer.h"
#include "OfficeBridge.h"
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString stagingPrefix = u"staging-"_s;

// Every entry of a folder, hidden ones included; empty when it cannot be listed.
QStringList entriesOf(const QString &folder)
{
    QStringList out;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return out;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != u"."_s && name != u".."_s)
            out << name;
    }
    ::closedir(dir);
    return out;
}

bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Puts a read deck's pictures and PDF from its staging folder into the deck's folder, on the store's
// worker: the old ones go aside into the staging folder, the new ones take their place (renames
// only), and the staging folder with what went aside is deleted.
void placeStaged(const QString &folder, const QString &staging)
{
    const QString aside = staging + u"/old"_s;
    QDir().mkpath(aside);
    for (const QString &name : {u"thumbs"_s, u"deck.pdf"_s}) {
        const QString current = folder + u'/' + name;
        if (exists(current) && !QDir().rename(current, aside + u'/' + name))
            DeckIndexer::removeTree(current);
        const QString made = staging + u'/' + name;
        if (exists(made))
            QDir().rename(made, current);
    }
    DeckIndexer::removeTree(staging);
}

} // namespace

SlideStore::SlideStore(SlideLibrary &library)
    : m_library(library)
    , m_index(std::make_shared<const SearchIndex>())
    , m_storeLock(library.m_supportDirectory, u"store.lock"_s)
    , m_storeWorker(std::make_unique<Worker>(u"Folivo store"_s, 1, Worker::Mode::Thread, Worker::Ending::FinishAll))
{
    // The count first: a store another process finishes writing meanwhile shows as a newer count.
    m_storeLock.markSeen();
    load();
}

SlideStore::~SlideStore()
{
    // Nothing stored is lost: the writes waiting finish here, and another process sharing the
    // store learns of them.
    m_storeWorker.reset();
    if (m_lock.held() && m_wroteThisRun)
        m_storeLock.bump();
}

// What a load reads from the store, and the index over it.
struct SlideStore::Loaded
{
    QHash<QString, DeckRecord> decks;
    QHash<QString, QDateTime> notDecks;
    std::shared_ptr<const SearchIndex> index;
};

void SlideStore::load()
{
    // Thousands of records take a while to read and fold: the worker reads them and builds their
    // index while the window shows that the library is loading. Queued ahead of any pass's work.
    m_loading = true;
    ++m_loadGeneration;
    m_library.setActivity(SlideLibrary::Activity::loading());
    m_library.onWorker<std::shared_ptr<Loaded>>(
        [folder = m_library.m_supportDirectory] {
            auto loaded = std::make_shared<Loaded>();
            const QString decks = folder + u"/Decks"_s;
            for (const QString &name : entriesOf(decks)) {
                const QString entry = decks + u'/' + name;
                QFile file(entry + u"/deck.json"_s);
                std::optional<DeckRecord> record;
                if (file.open(QIODevice::ReadOnly))
                    record = DeckRecord::fromJsonBytes(file.readAll());
                // A record whose id is not its path's would point the library at another deck's folder.
                if (!record || record->id != DeckRecord::idFor(record->path)) {
                    DeckIndexer::removeTree(entry);
                    continue;
                }
                loaded->decks.insert(record->id, std::move(*record));
            }
            QFile notDecks(folder + u"/not-decks.json"_s);
            if (notDecks.open(QIODevice::ReadOnly)) {
                const QJsonObject object = QJsonDocument::fromJson(notDecks.readAll()).object();
                for (auto it = object.begin(); it != object.end(); ++it) {
                    const double seconds = it.value().toDouble(std::nan(""));
                    if (!it.value().isDouble() || !std::isfinite(seconds) || std::fabs(seconds) > 9.0e12)
                        continue;
                    loaded->notDecks.insert(it.key(), QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC));
                }
            }
            const std::vector<DeckRecord> all(loaded->decks.cbegin(), loaded->decks.cend());
            loaded->index = std::make_shared<const SearchIndex>(all);
            return loaded;
        },
        [this, generation = m_loadGeneration](std::shared_ptr<Loaded> loaded) { storeLoaded(generation, std::move(*loaded)); });
}

void SlideStore::storeLoaded(quint64 generation, Loaded loaded)
{
    // A rebuild meanwhile forgot the store: what was read of it stays forgotten.
    if (generation != m_loadGeneration || !m_loading)
        return;
    m_loading = false;
    m_decks = std::move(loaded.decks);
    m_notDecks = std::move(loaded.notDecks);
    m_library.m_actions->forgetAll();
    m_index = std::move(loaded.index);
    m_refoldAll = false;
    m_changedSinceIndex.clear();
    ++m_indexGeneration;
    if (m_library.m_activity.kind == SlideLibrary::Activity::Kind::loading)
        m_library.m_activity = SlideLibrary::Activity::idle();
    Q_EMIT m_library.changed();
    m_library.m_passes->storeLoaded();
}

bool SlideStore::cancelLoad()
{
    if (!std::exchange(m_loading, false))
        return false;
    ++m_loadGeneration;
    return true;
}

void SlideStore::republishAll()
{
    m_library.m_actions->forgetAll();
    m_refoldAll = true;
    publishIndex();
}

void SlideStore::publishIndex()
{
    if (m_refoldAll) {
        // Everything at once (a load or a rebuild): folded here, and whatever a worker is making
        // from the older index is dropped when it comes back.
        const std::vector<DeckRecord> decks(m_decks.cbegin(), m_decks.cend());
        m_index = std::make_shared<const SearchIndex>(decks);
        m_refoldAll = false;
        m_changedSinceIndex.clear();
        ++m_indexGeneration;
        Q_EMIT m_library.changed();
        return;
    }
    if (m_indexBuilding || m_changedSinceIndex.isEmpty()) {
        m_publishPending = m_publishPending || m_indexBuilding;
        return;
    }
    // No more than a few times a second while a pass stores deck after deck: the next one waits.
    constexpr qint64 spacingMs = 250;
    const qint64 sinceLast = m_lastPublish.isValid() ? m_lastPublish.elapsed() : spacingMs;
    if (m_library.running() && sinceLast < spacingMs) {
        m_publishPending = true;
        if (!m_publishWait.isActive())
            m_publishWait = m_library.m_platform.scheduler().after(double(spacingMs - sinceLast) / 1000.0, [this] {
                m_publishPending = false;
                publishIndex();
            });
        return;
    }
    // The new index is made beside the pass from the current one and copies of the changed decks
    // alone: the GUI thread copies no other text.
    std::vector<DeckRecord> changedDecks;
    QSet<QString> dropped;
    for (const QString &id : std::as_const(m_changedSinceIndex)) {
        const auto deck = m_decks.constFind(id);
        if (deck == m_decks.cend())
            dropped.insert(id);
        else
            changedDecks.push_back(*deck);
    }
    m_changedSinceIndex.clear();
    m_indexBuilding = true;
    m_publishPending = false;
    m_lastPublish.start();
    m_library.onWorker<std::shared_ptr<const SearchIndex>>(
        [previous = m_index, changedDecks = std::move(changedDecks), dropped = std::move(dropped)] {
            return std::make_shared<const SearchIndex>(*previous, changedDecks, dropped);
        },
        [this, generation = m_indexGeneration](std::shared_ptr<const SearchIndex> index) { indexBuilt(generation, std::move(index)); },
        true);
}

void SlideStore::indexBuilt(quint64 generation, std::shared_ptr<const SearchIndex> index)
{
    m_indexBuilding = false;
    if (generation == m_indexGeneration) {
        m_index = std::move(index);
        Q_EMIT m_library.changed();
    }
    if (m_publishPending || (generation != m_indexGeneration && !m_changedSinceIndex.isEmpty())) {
        m_publishPending = false;
        m_publishWait.cancel();
        m_lastPublish.invalidate();
        publishIndex();
    }
    if (!m_indexBuilding && m_afterPublish)
        std::exchange(m_afterPublish, {})();
}

void SlideStore::publishAll(std::function<void()> then)
{
    if (!m_changedSinceIndex.isEmpty() || m_indexBuilding) {
        m_publishWait.cancel();
        m_lastPublish.invalidate();
        publishIndex();
    }
    if (m_indexBuilding) {
        m_afterPublish = std::move(then);
        return;
    }
    then();
}

void SlideStore::writeStore(std::function<void()> write, std::function<void()> landed)
{
    ++m_writesPending;
    if (m_library.beforeEachWrite)
        write = [before = m_library.beforeEachWrite, write = std::move(write)] {
            before();
            write();
        };
    m_storeWorker->run(&m_library, std::move(write), [this, landed = std::move(landed)] {
        if (landed)
            landed();
        if (--m_writesPending > 0)
            return;
        for (std::function<void()> &then : std::exchange(m_afterWrites, {}))
            then();
    });
}

void SlideStore::afterWrites(std::function<void()> then)
{
    if (m_writesPending == 0)
        return then();
    m_afterWrites.push_back(std::move(then));
}

void SlideStore::store(const DeckRecord &record, const QString &staging)
{
    m_decks.insert(record.id, record);
    m_changedSinceIndex.insert(record.id);
    m_library.m_actions->forgetDocument(record.id);
    Q_EMIT m_library.changed();
    m_wroteThisRun = true;
    ++m_storesMade;
    // The record is written (and synced) on the store's worker: a sync can take a good part of a
    // second on a busy disk. The pictures the views have kept are dropped once the new ones are in.
    writeStore(
        [folder = m_library.deckFolder(record.id), record, staging] {
            QDir().mkpath(folder);
            if (!staging.isEmpty())
                placeStaged(folder, staging);
            DeckIndexer::writeFile(folder + u"/deck.json"_s, record.toJsonBytes());
        },
        [this, id = record.id, pictures = !staging.isEmpty()] {
            m_library.m_actions->forgetPictures();
            m_library.m_actions->forgetDocument(id);
            if (pictures)
                Q_EMIT m_library.changed();
        });
}

void SlideStore::saveNotDecks()
{
    QJsonObject object;
    for (auto it = m_notDecks.cbegin(); it != m_notDecks.cend(); ++it)
        object.insert(it.key(), double(it.value().toMSecsSinceEpoch()) / 1000.0);
    writeStore([folder = m_library.m_supportDirectory, bytes = QJsonDocument(object).toJson(QJsonDocument::Compact)] {
        QDir().mkpath(folder);
        DeckIndexer::writeFile(folder + u"/not-decks.json"_s, bytes);
    });
    m_wroteThisRun = true;
}

void SlideStore::remove(const QString &id)
{
    if (m_decks.remove(id))
        Q_EMIT m_library.changed();
    m_changedSinceIndex.insert(id);
    m_library.m_actions->forgetDocument(id);
    // Only a name shaped like an id: no other path is ever made from one.
    if (DeckRecord::isValidId(id))
        writeStore([folder = m_library.deckFolder(id)] { DeckIndexer::removeTree(folder); });
    m_wroteThisRun = true;
}

qint64 SlideStore::cacheSize() const
{
    static thread_local qint64 total = 0;
    total = 0;
    const QByteArray folder = QFile::encodeName(m_library.m_supportDirectory + u"/Decks"_s);
    ::nftw(folder.constData(), [](const char *, const struct stat *st, int type, struct FTW *) {
        if (type == FTW_F || type == FTW_SL)
            total += qint64(st->st_blocks) * 512;
        return 0;
    }, 32, FTW_PHYS);
    return total;
}

void SlideStore::measureCache(QObject *receiver, std::function<void(qint64)> done)
{
    // The store's worker finishes its jobs before the library goes.
    m_storeWorker->run(receiver, [this] { return cacheSize(); }, std::move(done));
}

bool SlideStore::ensureLock()
{
    // A run that begins before the last one's writes are in keeps the lock it still holds.
    m_releaseWaiting = false;
    if (!m_lock.held()) {
        m_lock = m_storeLock.tryLock();
        if (!m_lock.held())
            return false;
    }
    if (!m_lockSeen) {
        // What a process killed while it indexed left: conversions still running on copies in
        // "Work", the copies of the user's decks with their profiles, staging folders. Nothing of
        // another process is there while we hold the lock. Queued ahead of the pass's walk.
        m_lockSeen = true;
        const QString work = m_library.workFolder();
        m_library.m_passWorker->post([work] { OfficeProcesses::killLeftovers(work); });
        clearWorkFolder();
    }
    if (m_storeLock.changedElsewhere(m_lock)) {
        m_storeLock.markSeen();
        // A wipe waiting forgets whatever the other process stored.
        if (!m_wipePending)
            load();
    }
    if (m_wipePending)
        wipeStore();
    return true;
}

void SlideStore::releaseLock()
{
    if (!m_lock.held())
        return;
    // Let go once every write is in: the other process reads the store as soon as it has the lock.
    m_releaseWaiting = true;
    afterWrites([this] {
        if (!std::exchange(m_releaseWaiting, false) || !m_lock.held())
            return;
        if (m_wroteThisRun)
            m_storeLock.bump();
        m_wroteThisRun = false;
        m_lock.release();
    });
}

void SlideStore::clearWorkFolder()
{
    // Once the writes waiting are in, since they move pictures out of staging folders there; and
    // only what is there then: a folder another process makes once we let go of the lock stays.
    afterWrites([this] {
        const QString work = m_library.workFolder();
        for (const QString &name : entriesOf(work))
            m_library.discardLater(work + u'/' + name);
    });
}

QString SlideStore::newStagingFolder() const
{
    return m_library.workFolder() + u'/' + stagingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void SlideStore::wipeStore()
{
    m_wipePending = false;
    // Moved aside on the store's worker, behind the writes still waiting (which would otherwise
    // bring decks back after the wipe), and deleted on the pass's worker: the folder may hold
    // thousands of pictures.
    const QString aside = newStagingFolder();
    writeStore(
        [decks = m_library.m_supportDirectory + u"/Decks"_s, work = m_library.workFolder(), aside] {
            QDir().mkpath(work);
            if ((QFileInfo::exists(decks) || QFileInfo(decks).isSymLink()) && !QDir().rename(decks, aside))
                DeckIndexer::removeTree(decks);
        },
        [this, aside] { m_library.discardLater(aside); });
    saveNotDecks();
    m_wroteThisRun = true;
}

void SlideStore::addNotDeck(const QString &path, const QDateTime &modified)
{
    m_notDecks.insert(path, modified);
}

void SlideStore::dropNotDecks(const QSet<QString> &paths)
{
    for (auto it = m_notDecks.begin(); it != m_notDecks.end();) {
        if (paths.contains(it.key()))
            it = m_notDecks.erase(it);
        else
            ++it;
    }
}

void SlideStore::forgetAll()
{
    m_decks.clear();
    m_notDecks.clear();
    republishAll();
}
