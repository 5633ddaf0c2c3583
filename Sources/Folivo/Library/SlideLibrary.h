#pragma once

#include "Models.h"
#include "PDFDeckReader.h"
#include "Scanner.h"
#include "SearchIndex.h"
#include "Scheduler.h"
#include "SearchLibrary.h"
#include "StoreLock.h"
#include "TextRecognizer.h"
#include "Worker.h"

#include <QCache>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class KeynoteBridge;
class PdfDocument;
class Platform;
class SettingsStore;

// Folivo's one long-lived controller: the index of every slide of the user's decks, kept on disk
// in the support folder and current by indexing passes, and the slide services the search window
// and the panel call. All state lives on the GUI thread; the folder walk and deck reading run on
// the library's worker, one deck at a time, text in pictures on the text recogniser's worker, and
// their results come back by queued call.
//
// The suite and the stand-alone app may share the support folder: a run of passes and rebuild()
// hold "store.lock", which also counts the store's versions, so a process notices (and loads
// again) a store another process changed.
class SlideLibrary : public QObject
{
    Q_OBJECT

public:
    // The user's choices.
    struct Settings
    {
        QStringList folders; // as the user sees them: "~/Documents", "/srv/talks"
        bool includePDFs = true;
        bool readImageText = true;

        friend bool operator==(const Settings &, const Settings &) = default;
    };

    // What indexing is doing now, why rendering through the bridge's app is held back, and the
    // one-line outcome of the last slide command: the values the search window reads as well.
    using Activity = LibraryActivity;
    using Blocker = LibraryBlocker;
    using Notice = LibraryNotice;

    // A slide's page in its deck's PDF. The document is the library's cached one: use it on the
    // GUI thread only.
    struct Page
    {
        std::shared_ptr<PdfDocument> document;
        int index = 0; // from 0
    };

    // Settings keys.
    static const QString didStartKey;      // "DidStart"
    static const QString foldersKey;       // "Folders"
    static const QString includePDFsKey;   // "IncludePDFs"
    static const QString readImageTextKey; // "ReadImageText"

    // `defaults` is Folivo's settings store, which outlives the library; `keynote` the bridge that
    // renders decks (shared with the library's worker), or none for the default one over
    // LibreOffice with its work folder "Work". Starts loading the store on the worker.
    SlideLibrary(QString supportDirectory, SettingsStore &defaults, std::shared_ptr<KeynoteBridge> keynote,
                 Platform &platform, QObject *parent = nullptr);
    // Stops indexing and waits at most 2 s for a worker still reading a deck.
    ~SlideLibrary() override;

    // Published state; `changed()` follows every change.
    const QHash<QString, DeckRecord> &decks() const { return m_decks; }
    // The search index over `decks`, replaced whole; a copy may be searched on any thread.
    std::shared_ptr<const SearchIndex> index() const { return m_index; }
    const Activity &activity() const { return m_activity; }
    const Blocker &blocker() const { return m_blocker; }
    std::optional<QDateTime> lastScan() const { return m_lastScan; }
    bool started() const { return m_started; }
    // A run of passes is under way.
    bool running() const { return m_running; }
    // The stored decks are being read and indexed: `decks` and `index` are empty or out of
    // date until they are.
    bool loading() const { return m_loading; }
    // The panel's "Start Indexing": sets "DidStart" and asks for a pass.
    void setStarted();
    const Settings &settings() const { return m_settings; }
    // Saves the settings; a change of folders or the PDF choice asks for a pass.
    void setSettings(const Settings &settings);
    const std::optional<Notice> &notice() const { return m_notice; }
    void clearNotice();

    QString supportDirectory() const { return m_supportDirectory; }
    KeynoteBridge &keynote() const { return *m_keynote; }

    // All decks (or those `which` takes), newest `modified` first.
    std::vector<DeckRecord> sortedDecks(const std::function<bool(const DeckRecord &)> &which = {}) const;
    // Those not indexed in full.
    std::vector<DeckRecord> partialDecks() const;
    // The chosen folders as absolute paths ("~" made the home folder).
    QStringList roots() const;

    // Watching and the 1,200 s refresh timer; a pass after 2 s when indexing was started.
    void start();
    // Ends the watching and the timer, drops the waiting request, and stops a pass under way at
    // its next deck (what it read so far stays stored).
    void stop();

    // A run of passes after `delay` seconds; the newest request replaces a waiting one, and
    // requests during a run make exactly one more pass.
    void scheduleRefresh(double delay);
    // A pass after 0.3 s when no scan finished yet or the last is more than `age` seconds old.
    void refreshIfStale(double age);
    // The panel's "Resume": clears the blocker and asks for a pass.
    void resume();
    // The panel's "Use … Now": the next pass may use the bridge's app the user has open.
    void useKeynoteNow();

    // Runs `work` on the GUI thread once no other operation drives the bridge's app, with the
    // flag held; `work` calls its argument when done. Waiting polls every 0.1 s.
    void withKeynote(std::function<void(std::function<void()> release)> work);
    bool keynoteInUse() const { return m_keynoteInUse; }

    // Bytes the "Decks" folder takes on disk (allocated blocks); any thread.
    qint64 cacheSize() const;
    // cacheSize() on the store's worker once the writes asked before are in; `done` gets it on
    // `receiver`'s thread unless the receiver is gone.
    void measureCache(QObject *receiver, std::function<void(qint64)> done);
    // Forgets every deck and asks for a fresh pass; a pass under way stops at its next deck and
    // stores nothing more.
    void rebuild();
    // Where the PDF of a deck's slides is: the deck itself for a PDF deck, else its "deck.pdf".
    QString pdfURL(const DeckRecord &record) const;

    // Slide services.
    // The stored picture of the slide; any thread.
    QImage thumbnail(const SlideRef &ref) const;
    // The slide's page, for decks indexed in full.
    std::optional<Page> page(const SlideRef &ref);
    // Puts the slide on the clipboard as one item (PDF and PNG, or the picture as PNG). The slide
    // is drawn on a worker; `done` gets whether it was copied. Of copies asked in quick
    // succession only the last is put on the clipboard.
    void copy(const SlideRef &ref, std::function<void(bool)> done = {});
    // Opens the deck (at the slide where the bridge's app opens it); `done` after.
    void open(const SlideRef &ref, std::function<void()> done = {});
    // Adds the slide to the deck open in the bridge's app; `done` gets whether it was added.
    void insert(const SlideRef &ref, std::function<void(bool)> done = {});
    // Shows the deck file in the file manager.
    void reveal(const SlideRef &ref);
    // Writes a PNG file of the slide into "Drag", for dragging out. The slide is drawn and the
    // file written on a worker; `done` gets it, or nothing when it cannot be written.
    void dragFile(const SlideRef &ref, std::function<void(std::optional<SlideDragFile>)> done);
    std::optional<SlideRecord> slide(const SlideRef &ref) const;
    // Where the words stand on the slide's page, in unit coordinates of the page, origin at the
    // top left; one rectangle per line an occurrence spans.
    QList<QRectF> highlights(const SlideRef &ref, const QStringList &words);

    // Tells the folder walk which paths must not be opened; any thread.
    Scanner::PlaceholderTest isPlaceholder = &Scanner::isPlaceholder;
    // Passes may be scheduled.
    bool autoRefresh = true;
    // Runs on the store's worker before each write asked after it is set (tests hold writes back).
    std::function<void()> beforeEachWrite;
    // How many decks and pictures stores the GUI thread has made (for tests and the benchmark).
    int storesMade() const { return m_storesMade; }

Q_SIGNALS:
    void changed();

private:
    // One pass under way: its reading list and where it stands.
    struct PassState
    {
        quint64 generation = 0;
        bool installed = false;
        std::vector<FoundDeck> list;
        size_t position = 0;
        int waiting = 0;
        bool keynoteUsed = false;
        // Decks read for their text first and converted once the list is through.
        std::vector<FoundDeck> toRender;
        size_t renderPosition = 0;
        bool waitingForImages = false;
        std::vector<DeckRecord> imageDecks;
        size_t imagePosition = 0;
        int imageDone = 0;
        int imageTotal = 0;
        // Pictures read in this pass: a deck and its PDF export show the same ones.
        std::shared_ptr<PDFDeckReader::PictureTexts> pictureTexts = std::make_shared<PDFDeckReader::PictureTexts>();
    };
    struct Walk;
    struct ReadResult;
    enum class Route { pdf, withoutKeynote, withKeynote };

    // Store on disk.
    struct Loaded;
    // Reads the store and indexes it on the worker; the activity is `loading` meanwhile.
    void load();
    void storeLoaded(quint64 generation, Loaded loaded);
    // The record kept at once, written on the store's worker: with the pictures and PDF from
    // `staging` when one is given.
    void store(const DeckRecord &record, const QString &staging = {});
    void saveNotDecks();
    void remove(const QString &id);
    // Runs `write` on the store's worker, after every write asked before it; `landed` on the GUI
    // thread once it is done.
    void writeStore(std::function<void()> write, std::function<void()> landed = {});
    // Runs `then` on the GUI thread once no write is waiting (at once when none is).
    void afterWrites(std::function<void()> then);
    // Brings the index up to date with the decks stored and removed since it was made: on a
    // worker, at most a few times a second, while the GUI thread goes on with the old one.
    void publishIndex();
    void indexBuilt(quint64 generation, std::shared_ptr<const SearchIndex> index);
    // The end of a run of passes, once its last index is published.
    void finishRun();
    // Every deck changed at once (loaded again or forgotten): drops the pictures and documents
    // kept for the old ones and publishes an index folded afresh.
    void republishAll();
    bool ensureLock();
    // Lets go of the lock once the writes waiting are in.
    void releaseLock();
    void wipeStore();
    // A new name in "Work"; the folder is made by whoever fills it.
    QString newStagingFolder() const;
    // Deletes, on the worker, everything in "Work": copies of decks, conversion profiles and
    // staging folders of passes that are over.
    void clearWorkFolder();

    // Runs of passes.
    void armTimer();
    void watchKeynoteQuit();
    void serveKeynote();
    void runRequested();
    void beginPass();
    void walked(quint64 generation, Walk walk);
    bool changeTest(const FoundDeck &deck, bool installed) const;
    void nextDeck();
    void readDeck(const FoundDeck &deck, Route route, const QString &note, bool failed, bool publishes);
    void deckRead(quint64 generation, ReadResult result);
    void storeRead(ReadResult &result);
    // The rendering sweep: the decks read for their text, converted a few in one run of the
    // bridge's app, their pictures made beside the pass.
    void renderNext();
    void deckRendered(ReadResult result);
    void finishList();
    void finishPass();
    void readImageText();
    void nextImageDeck();
    void imageDeckRead(quint64 generation, std::vector<SlideRecord> slides);
    void passDone();
    bool stale(quint64 generation) const { return generation != m_generation; }

public:
    // Whether a path lies inside a root folder, comparing whole components ("/data2/x" is not
    // inside "/data"; everything is inside "/").
    static bool insideRoot(const QString &path, const QString &root);

private:
    // Runs `job` on the worker (or `besidePass`, as postToWorker does); `back` gets its result on
    // the GUI thread unless the library is gone.
    template<typename Result>
    void onWorker(std::function<Result()> job, std::function<void(Result)> back, bool besidePass = false)
    {
        postToWorker([job = std::move(job), back = std::move(back)]() -> std::function<void()> {
            auto result = std::make_shared<Result>(job());
            return [back, result] { back(std::move(*result)); };
        }, besidePass);
    }
    // `job` runs on the worker; what it returns runs on the GUI thread unless the library is gone.
    // The worker reads one deck at a time; a job `besidePass` runs at once on another thread
    // and must not touch the library.
    void postToWorker(std::function<std::function<void()>()> job, bool besidePass = false);
    // Deletes a file or folder on the worker, links not followed.
    void discardLater(const QString &path);

    // The words of a page as highlights() matches them: the page's words folded as the index
    // folds text, each run's place in the folded text, the line it stands on and its box in unit
    // coordinates of the page. The views ask for marks on every change of the window's state, so
    // the page read last is kept while its document is the one the cache holds.
    struct PageWords
    {
        struct Placed
        {
            qsizetype start;
            qsizetype end;
            int line;
            QRectF box;
        };
        std::weak_ptr<PdfDocument> document;
        int index = 0;
        QString folded;
        std::vector<Placed> placed;
    };
    // Nothing for a page without an area.
    const PageWords *pageWords(const Page &page);

    void setActivity(const Activity &activity);
    void setBlocker(const Blocker &blocker);
    void setNotice(std::optional<Notice> notice);
    // Reads "DidStart" and the settings from the store, which another process may have changed.
    void readSettings();
    void saveSettings();
    // The stored picture of a slide; empty for a reference that names no id's own folder.
    QString thumbnailFile(const SlideRef &ref) const;
    QString deckFolder(const QString &id) const;
    QString workFolder() const;

    QString m_supportDirectory;
    SettingsStore &m_defaults;
    std::shared_ptr<KeynoteBridge> m_keynote;
    Platform &m_platform;

    QHash<QString, DeckRecord> m_decks;
    std::shared_ptr<const SearchIndex> m_index;
    Activity m_activity;
    Blocker m_blocker;
    std::optional<QDateTime> m_lastScan;
    bool m_started = false;
    Settings m_settings;
    std::optional<Notice> m_notice;

    QHash<QString, QDateTime> m_notDecks;
    QSet<QString> m_changedSinceIndex;
    bool m_refoldAll = true;
    bool m_indexBuilding = false;
    bool m_publishPending = false;
    bool m_finishAfterIndex = false;
    quint64 m_indexGeneration = 0;
    QElapsedTimer m_lastPublish;
    ScheduledCall m_publishWait;
    bool m_running = false;
    bool m_loading = false;
    bool m_passAfterLoad = false; // the run waits for the store's load before its first pass
    quint64 m_loadGeneration = 0;
    bool m_rerun = false;
    bool m_useOpenKeynote = false;
    bool m_keynoteInUse = false;
    bool m_watching = false;
    quint64 m_generation = 0;
    ScheduledCall m_timer;
    ScheduledCall m_pendingRefresh;
    ScheduledCall m_keynoteWait;
    ScheduledCall m_quitPoll;
    std::vector<std::function<void(std::function<void()>)>> m_keynoteQueue;

    StoreLock m_storeLock;
    StoreLock::Lock m_lock;
    bool m_lockSeen = false;   // leftovers of a killed run were cleared
    bool m_wipePending = false;
    bool m_wroteThisRun = false;
    std::unique_ptr<PassState> m_pass;
    TextRecognizer::Ticket m_imageTicket;

    QHash<QString, std::shared_ptr<PdfDocument>> m_pdfCache;
    QStringList m_pdfCacheOrder;
    std::unique_ptr<PageWords> m_pageWords;
    mutable std::mutex m_thumbnailsMutex;
    mutable QCache<QString, QImage> m_thumbnails;

    // One deck at a time: the pass hands the next deck over only when the last one is back.
    std::unique_ptr<Worker> m_passWorker;
    // Beside the pass: work that must not wait behind a deck being read.
    std::unique_ptr<Worker> m_besideWorker;
    // The store's writes, one after another in the order asked; every one is finished before the
    // library goes.
    std::unique_ptr<Worker> m_storeWorker;
    int m_writesPending = 0;
    std::vector<std::function<void()>> m_afterWrites;
    bool m_releaseWaiting = false;
    quint64 m_copies = 0; // copies asked: only the last one asked reaches the clipboard
    int m_storesMade = 0;
};
