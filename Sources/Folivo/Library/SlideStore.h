#pragma once

#include "Models.h"
#include "Scheduler.h"
#include "SearchIndex.h"
#include "StoreLock.h"
#include "Worker.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class SlideLibrary;

// The slide library's store: every deck's record, kept on disk as "Decks"/<id>/"deck.json" beside
// its pictures, the PDFs that were not decks in "not-decks.json", the lock the suite and the
// stand-alone app share, and the search index over the records. The records change on the GUI
// thread at once; their files are written on the store's own worker, one after another in the
// order asked, and every write asked is finished before the store goes.
class SlideStore
{
public:
    // Starts loading the store on the pass's worker.
    explicit SlideStore(SlideLibrary &library);
    // Finishes the writes waiting; a store written by this run is counted as changed.
    ~SlideStore();

    const QHash<QString, DeckRecord> &decks() const { return m_decks; }
    const QHash<QString, QDateTime> &notDecks() const { return m_notDecks; }
    std::shared_ptr<const SearchIndex> index() const { return m_index; }
    bool loading() const { return m_loading; }
    int storesMade() const { return m_storesMade; }
    bool lockHeld() const { return m_lock.held(); }

    // Reads the store and indexes it on the worker; the activity is `loading` meanwhile.
    void load();
    // Drops a load under way, which is then forgotten when it comes back; whether one was.
    bool cancelLoad();

    // The record kept at once, written on the store's worker: with the pictures and PDF from
    // `staging` when one is given.
    void store(const DeckRecord &record, const QString &staging = {});
    void remove(const QString &id);
    // A PDF that is no deck, as it was when it was read; forgotten again.
    void addNotDeck(const QString &path, const QDateTime &modified);
    void dropNotDecks(const QSet<QString> &paths);
    void saveNotDecks();
    // Forgets every deck, in memory; wipe() or a wipe waiting for the lock clears the disk.
    void forgetAll();
    void setWipePending() { m_wipePending = true; }
    // Runs `then` on the GUI thread once no write is waiting (at once when none is).
    void afterWrites(std::function<void()> then);
    bool writing() const { return m_writesPending > 0; }

    // Brings the index up to date with the decks stored and removed since it was made: on a
    // worker, at most a few times a second while a run is under way, while the GUI thread goes on
    // with the old one.
    void publishIndex();
    // Publishes what is not in the index yet at once and runs `then` once it is.
    void publishAll(std::function<void()> then);

    // Takes the lock (and loads a store another process changed, or wipes one a rebuild asked
    // for); false when another process holds it.
    bool ensureLock();
    // Lets go of the lock once the writes waiting are in.
    void releaseLock();
    void wipeStore();
    // A new name in "Work"; the folder is made by whoever fills it.
    QString newStagingFolder() const;
    // Deletes, on the pass's worker, everything in "Work": copies of decks, conversion profiles
    // and staging folders of passes that are over.
    void clearWorkFolder();
    // Marks the store as changed by this run.
    void noteWritten() { m_wroteThisRun = true; }

    // Bytes the "Decks" folder takes on disk (allocated blocks); any thread.
    qint64 cacheSize() const;
    // cacheSize() on the store's worker once the writes asked before are in; `done` gets it on
    // `receiver`'s thread unless the receiver is gone.
    void measureCache(QObject *receiver, std::function<void(qint64)> done);

private:
    struct Loaded;
    void storeLoaded(quint64 generation, Loaded loaded);
    void indexBuilt(quint64 generation, std::shared_ptr<const SearchIndex> index);
    // Every deck changed at once (loaded again or forgotten): drops the pictures and documents
    // kept for the old ones and publishes an index folded afresh.
    void republishAll();
    // Runs `write` on the store's worker, after every write asked before it; `landed` on the GUI
    // thread once it is done.
    void writeStore(std::function<void()> write, std::function<void()> landed = {});

    SlideLibrary &m_library;

    QHash<QString, DeckRecord> m_decks;
    QHash<QString, QDateTime> m_notDecks;
    std::shared_ptr<const SearchIndex> m_index;

    QSet<QString> m_changedSinceIndex;
    bool m_refoldAll = true;
    bool m_indexBuilding = false;
    bool m_publishPending = false;
    std::function<void()> m_afterPublish;
    quint64 m_indexGeneration = 0;
    QElapsedTimer m_lastPublish;
    ScheduledCall m_publishWait;

    bool m_loading = false;
    quint64 m_loadGeneration = 0;

    StoreLock m_storeLock;
    StoreLock::Lock m_lock;
    bool m_lockSeen = false; // leftovers of a killed run were cleared
    bool m_wipePending = false;
    bool m_wroteThisRun = false;
    bool m_releaseWaiting = false;
    int m_storesMade = 0;

    // The store's writes, one after another in the order asked.
    std::unique_ptr<Worker> m_storeWorker;
    int m_writesPending = 0;
    std::vector<std::function<void()>> m_afterWrites;
};
