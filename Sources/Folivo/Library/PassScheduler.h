#pragma once

#include "Models.h"
#include "PDFDeckReader.h"
#include "Scanner.h"
#include "Scheduler.h"
#include "TextRecognizer.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SlideLibrary;
class SlideStore;

// The slide library's runs of indexing passes: when they run (requests, the refresh timer, the
// bridge's app quitting), one pass's steps (the folder walk, the vanish step, the change test and
// routing of each deck, the readers, the rendering sweep, text in pictures) and the queue of
// operations that drive the bridge's app. Every step runs on the GUI thread except the walk and
// the reading itself; a pass of an older generation (after stop() or rebuild()) stops at its next
// step and what it was carrying is dropped.
class PassScheduler
{
public:
    // The wait before a pass the user or a change asks for.
    static constexpr double requestDelay = 0.3;

    PassScheduler(SlideLibrary &library, SlideStore &store);
    // A pass under way stops; its results find no library.
    ~PassScheduler();

    // A run of passes is under way.
    bool running() const { return m_running; }
    bool keynoteInUse() const { return m_keynoteInUse; }

    // As SlideLibrary's operations of the same names.
    void start();
    void stop();
    void scheduleRefresh(double delay);
    void refreshIfStale(double age);
    void resume();
    void useKeynoteNow();
    void withKeynote(std::function<void(std::function<void()> release)> work);
    void rebuild();
    // The store is loaded: a run waiting for it begins its first pass.
    void storeLoaded();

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
    // The end of a run of passes, once its last index is published and its writes are in.
    void finishRun();
    bool stale(quint64 generation) const { return generation != m_generation; }

    SlideLibrary &m_library;
    SlideStore &m_store;

    bool m_running = false;
    bool m_passAfterLoad = false; // the run waits for the store's load before its first pass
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
    std::unique_ptr<PassState> m_pass;
    TextRecognizer::Ticket m_imageTicket;
};
