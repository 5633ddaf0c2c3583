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

class PassScheduler;
class SlideActions;
class SlideStore;

// Folivo's one long-lived controller: the index of every slide of the user's decks, kept on disk
// in the support folder and current by indexing passes, and the slide services the search window
// and the panel call. All state lives on the GUI thread; the folder walk and deck reading run on
// the library's worker, one deck at a time, text in pictures on the text recogniser's worker, and
// their results come back by queued call.
//
// The library holds the settings and what it publishes, and the workers; its parts do the rest:
// the store (records on disk, their lock, the index over them), the pass scheduler (runs of
// passes, the queue for the bridge's app) and the slide actions (pictures, pages, the clipboard).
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
    const QHash<QString, DeckRecord> &decks() const;
    // The search index over `decks`, replaced whole; a copy may be searched on any thread.
    std::shared_ptr<const SearchIndex> index() const;
    const Activity &activity() const { return m_activity; }
    const Blocker &blocker() const { return m_blocker; }
    std::optional<QDateTime> lastScan() const { return m_lastScan; }
    bool started() const { return m_started; }
    // A run of passes is under way.
    bool running() const;
    // The stored decks are being read and indexed: `decks` and `index` are empty or out of
    // date until they are.
    bool loading() const;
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
    bool keynoteInUse() const;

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
    int storesMade() const;

Q_SIGNALS:
    void changed();

public:
    // Whether a path lies inside a root folder, comparing whole components ("/data2/x" is not
    // inside "/data"; everything is inside "/").
    static bool insideRoot(const QString &path, const QString &root);

private:
    friend class PassScheduler;
    friend class SlideActions;
    friend class SlideStore;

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

    void setActivity(const Activity &activity);
    void setBlocker(const Blocker &blocker);
    void setNotice(std::optional<Notice> notice);
    // Reads "DidStart" and the settings from the store, which another process may have changed.
    void readSettings();
    void saveSettings();
    QString deckFolder(const QString &id) const;
    QString workFolder() const;

    QString m_supportDirectory;
    SettingsStore &m_defaults;
    std::shared_ptr<KeynoteBridge> m_keynote;
    Platform &m_platform;

    Activity m_activity;
    Blocker m_blocker;
    std::optional<QDateTime> m_lastScan;
    bool m_started = false;
    Settings m_settings;
    std::optional<Notice> m_notice;

    // One deck at a time: the pass hands the next deck over only when the last one is back.
    std::unique_ptr<Worker> m_passWorker;
    // Beside the pass: work that must not wait behind a deck being read.
    std::unique_ptr<Worker> m_besideWorker;

    std::unique_ptr<SlideStore> m_store;
    std::unique_ptr<PassScheduler> m_passes;
    std::unique_ptr<SlideActions> m_actions;
};
