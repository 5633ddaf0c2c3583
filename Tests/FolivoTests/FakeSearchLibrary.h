/*
 * Answers the library interface from plain public fields, so a test sets the state it wants and
 * later reads what was asked for. Decks go in through setDecks, which also builds the real search
 * index over them. State changed through set() or setDecks is followed by the changed signal; a
 * field assigned directly changes silently. Slide actions append to lists and, where they take a
 * callback, call it before they return.
 */
#pragma once

#include "Scheduler.h"
#include "SearchLibrary.h"

#include <QDateTime>
#include <QHash>

#include <atomic>
#include <memory>
#include <vector>

// A library the test fills in: decks and their index, state, and a record of the slide actions.
class FakeSearchLibrary final : public SearchLibrary
{
public:
    // Publishes an index over no decks, so index() is not null before a test adds some.
    FakeSearchLibrary() { setDecks({}); }

    // Replaces the decks and publishes a new index over them.
    void setDecks(std::vector<DeckRecord> decks)
    {
        // The records are copied into the hash because the index is built from the same vector
        // afterwards. Two decks with one id leave the later one in the hash.
        m_decks.clear();
        for (DeckRecord &deck : decks)
            m_decks.insert(deck.id, deck);
        // A new object replaces the old index; a caller still holding the earlier pointer goes on
        // reading the index it took.
        m_index = std::make_shared<const SearchIndex>(decks);
        Q_EMIT changed();
    }
    void set(auto &field, auto value)
    {
        // The value is stored before the signal goes out, so a slot that asks the library sees the
        // new state.
        field = std::move(value);
        Q_EMIT changed();
    }

    bool started() const override { return isStarted; }
    LibraryActivity activity() const override { return currentActivity; }
    LibraryBlocker blocker() const override { return currentBlocker; }
    std::shared_ptr<const SearchIndex> index() const override { return m_index; }
    qsizetype deckCount() const override { return m_decks.size(); }
    const DeckRecord *deck(const QString &id) const override
    {
        const auto it = m_decks.constFind(id);
        // The pointer leads into the hash and holds only until the next setDecks.
        return it == m_decks.cend() ? nullptr : &*it;
    }
    int folderCount() const override { return folders; }
    std::optional<LibraryNotice> notice() const override { return currentNotice; }
    void clearNotice() override { set(currentNotice, std::optional<LibraryNotice>()); }
    void scheduleRefresh(double seconds) override { refreshRequests.push_back(seconds); }
    void refreshIfStale(double seconds) override { staleChecks.push_back(seconds); }
    QString keynoteName() const override { return QStringLiteral("LibreOffice"); }
    bool keynoteRunning() const override { return running; }
    bool ownsKeynote() const override { return owns; }
    // Waits in steps of 0.1 s on the test's scheduler while `inUse`, as the library does.
    void withKeynote(std::function<void(std::function<void()>)> work) override
    {
        // `scheduler` has to be set before this is called while `inUse` is true. If the flag is
        // cleared at 0.25 s, the tries at 0.1 and 0.2 s wait again and the one at 0.3 s runs the
        // work.
        if (inUse) {
            keynoteWaits.push_back(scheduler->after(0.1, [this, work = std::move(work)]() mutable {
                withKeynote(std::move(work));
            }));
            return;
        }
        inUse = true;
        // The work gets the release as a function and may call it later; until then other callers
        // wait.
        work([this] { inUse = false; });
    }
    std::function<std::optional<QString>()> frontDeckQuestion() const override
    {
        // The answer is copied when the question is made, so a later change to frontDeckAnswer
        // does not reach it. The counter is shared and atomic, so calls on another thread are
        // still counted.
        return [asked = asked, answer = frontDeckAnswer] {
            ++*asked;
            return answer;
        };
    }
    std::optional<SlideRecord> slide(const SlideRef &ref) const override
    {
        const DeckRecord *record = deck(ref.deckID);
        if (!record)
            return std::nullopt;
        for (const SlideRecord &slide : record->slides) {
            if (slide.number == ref.number)
                return slide;
        }
        return std::nullopt;
    }
    QImage thumbnail(const SlideRef &ref) const override
    {
        return thumbnailFor ? thumbnailFor(ref) : thumbnailPicture;
    }
    std::function<QImage()> pageRender(const SlideRef &ref, double width) const override
    {
        // An empty function, not one that gives an empty picture: a caller can tell beforehand
        // that there is nothing to draw.
        if (!hasPages)
            return {};
        if (pageFor)
            return [draw = pageFor, ref = ref, width] { return draw(ref, width); };
        return [width] {
            // A white 16:9 page: a width of 640 gives a height of 360.
            QImage picture(int(width), int(width * 9 / 16), QImage::Format_RGB32);
            picture.fill(Qt::white);
            return picture;
        };
    }
    QList<QRectF> highlights(const SlideRef &, const QStringList &words) const override
    {
        return words.isEmpty() ? QList<QRectF>() : marks;
    }
    void dragFile(const SlideRef &ref, std::function<void(std::optional<SlideDragFile>)> done) override
    {
        dragged.push_back(ref);
        done(dragAnswer);
    }
    void copy(const SlideRef &ref, std::function<void()> done) override
    {
        // The notice is set, and its signal sent, before `done` runs, so the callback already
        // finds it.
        copied.push_back(ref);
        set(currentNotice, std::optional(LibraryNotice{QStringLiteral("Copied slide %1").arg(ref.number), false}));
        done();
    }
    void open(const SlideRef &ref) override { opened.push_back(ref); }
    void insert(const SlideRef &ref, std::function<void()> done) override
    {
        inserted.push_back(ref);
        done();
    }
    void reveal(const SlideRef &ref) override { revealed.push_back(ref); }

    bool isStarted = true;
    LibraryActivity currentActivity;
    LibraryBlocker currentBlocker;
    int folders = 3;
    std::optional<LibraryNotice> currentNotice;
    bool running = false;
    bool owns = false;
    bool inUse = false;
    Scheduler *scheduler = nullptr;
    std::vector<ScheduledCall> keynoteWaits;
    std::optional<QString> frontDeckAnswer;
    std::shared_ptr<std::atomic<int>> asked = std::make_shared<std::atomic<int>>(0);
    bool hasPages = true;
    std::function<QImage(const SlideRef &, double)> pageFor; // any thread
    QImage thumbnailPicture;
    std::function<QImage(const SlideRef &)> thumbnailFor; // any thread
    QList<QRectF> marks;
    std::optional<SlideDragFile> dragAnswer;
    std::vector<double> refreshRequests;
    std::vector<double> staleChecks;
    std::vector<SlideRef> copied, opened, inserted, revealed, dragged;

private:
    QHash<QString, DeckRecord> m_decks;
    std::shared_ptr<const SearchIndex> m_index;
};

// A deck at `path` whose slides have these titles, modified `age` days before 2025-03-05.
inline DeckRecord testDeck(const QString &path, const QStringList &titles, int age = 1)
{
    // Slides are numbered from 1 in the order of the titles, and a path of unknown kind counts as
    // a PDF. The index time equals the file's, and the fixed base date keeps ages the same on
    // whatever day the tests run.
    DeckRecord deck;
    deck.path = path;
    deck.id = DeckRecord::idFor(path);
    deck.kind = deckKindForPath(path).value_or(DeckKind::pdf);
    deck.size = 1000;
    deck.modified = QDateTime(QDate(2025, 3, 5).addDays(-age), QTime(9, 0));
    deck.indexed = deck.modified;
    qint64 number = 0;
    for (const QString &title : titles)
        deck.slides.push_back(SlideRecord{++number, title, {}, {}, {}, false, true});
    return deck;
}
