/*
 * Turns changes of query, kind or index into ranked hits, and keeps the selection, previews and
 * front deck name that go with them. A change goes through schedule(), which waits on the
 * scheduler, searches on a worker and hands the hits to publish(), where a generation number
 * decides whether they still count. The list model holds no rows of its own: it reads the hits and
 * the library on each call, so it must be told when either changes. Actions on the selected slide
 * are passed to the library, whose callbacks may outlive the model and so hold guarded pointers.
 */
#include "SearchModel.h"

#include "Clock.h"
#include "SearchTexts.h"

#include <QMutexLocker>
#include <QPointer>

#include <algorithm>

HitListModel::HitListModel(SearchModel &model) : m_model(model) {}

int HitListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a hit, which has no children.
    return parent.isValid() ? 0 : m_model.hitCount();
}

QVariant HitListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_model.hitCount())
        return {};
    const SearchHit &hit = m_model.hits()[size_t(index.row())];
    switch (role) {
    case IdentityRole:
        return hit.ref.identity();
    case DeckIdRole:
        return hit.ref.deckID;
    case NumberRole:
        return hit.ref.number;
    case TitleRole:
        return SearchTexts::cardTitle(m_model.library().slide(hit.ref));
    case DeckNameRole: {
        const DeckRecord *deck = m_model.library().deck(hit.ref.deckID);
        return deck ? SearchTexts::deckName(deck->path) : QString();
    }
    case MarkerRole:
    case MarkerTipRole: {
        const auto marker = SearchTexts::marker(m_model.query(), hit.field);
        if (!marker)
            return QString();
        return role == MarkerRole ? marker->symbol : marker->tooltip;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> HitListModel::roleNames() const
{
    return {{IdentityRole, "identity"}, {DeckIdRole, "deckId"},     {NumberRole, "number"},
            {TitleRole, "title"},       {DeckNameRole, "deckName"}, {MarkerRole, "marker"},
            {MarkerTipRole, "markerTip"}};
}

void HitListModel::refreshTexts()
{
    // With no hits there is no first or last row to name. Identity, deck id and number are left
    // out because they come from the hit itself, and new hits arrive with a reset.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {TitleRole, DeckNameRole, MarkerRole, MarkerTipRole});
}

SearchModel::SearchModel(SearchLibrary &library, Scheduler &scheduler, Clock &clock, QObject *parent)
    : QObject(parent), m_library(library), m_scheduler(scheduler), m_clock(clock), m_index(library.index())
{
    connect(&m_library, &SearchLibrary::changed, this, [this] {
        // The library signals every change of state, progress included; comparing the index
        // pointers keeps those from starting a new search.
        if (m_library.index() != m_index) {
            m_index = m_library.index();
            indexChanged();
        }
        m_hitList.refreshTexts();
        Q_EMIT changed();
    });
    // The query is still empty here, so this first search fills the grid with the newest decks'
    // covers.
    schedule(0);
}

SearchModel::~SearchModel()
{
    m_pending.cancel();
}

void SearchModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Each keystroke cancels the waiting search and starts the delay again, so fast typing leads
    // to one search, 0.07 seconds after the last key.
    schedule(typingDelay);
    m_hitList.refreshTexts(); // markers show only for a query
    Q_EMIT changed();
}

void SearchModel::setKind(std::optional<DeckKind> kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    schedule(0);
    Q_EMIT changed();
}

void SearchModel::setKindValue(int value)
{
    const auto &kinds = allDeckKinds();
    const auto it = std::find_if(kinds.begin(), kinds.end(), [value](DeckKind kind) { return int(kind) == value; });
    // A value that matches no kind, such as -1, removes the filter.
    setKind(it == kinds.end() ? std::nullopt : std::optional(*it));
}

std::optional<SearchHit> SearchModel::hit(const SlideRef &ref) const
{
    const auto it = std::find_if(m_hits.begin(), m_hits.end(), [&ref](const SearchHit &hit) { return hit.ref == ref; });
    if (it == m_hits.end())
        return std::nullopt;
    return *it;
}

void SearchModel::setSelection(std::optional<SlideRef> ref)
{
    if (ref == m_selection)
        return;
    m_selection = std::move(ref);
    Q_EMIT changed();
}

void SearchModel::selectIdentity(const QString &identity)
{
    const auto it = std::find_if(m_hits.begin(), m_hits.end(),
                                 [&identity](const SearchHit &hit) { return hit.ref.identity() == identity; });
    setSelection(it == m_hits.end() ? std::nullopt : std::optional(it->ref));
}

int SearchModel::selectionRow() const
{
    if (!m_selection)
        return -1;
    const auto it = std::find_if(m_hits.begin(), m_hits.end(),
                                 [this](const SearchHit &hit) { return hit.ref == *m_selection; });
    return it == m_hits.end() ? -1 : int(it - m_hits.begin());
}

void SearchModel::raiseFocusRequest()
{
    // A counter rather than a flag, so that a second request also changes the property and is
    // noticed.
    ++m_focusRequest;
    Q_EMIT changed();
}

void SearchModel::setColumns(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    Q_EMIT columnsChanged();
}

void SearchModel::schedule(double delay)
{
    m_pending.cancel();
    // Cancelling stops a search that still waits, but not one already on a worker. The new number
    // makes that one stale: if search 5 is running when 6 is scheduled, publish() drops the hits
    // of 5.
    const quint64 generation = ++m_generation;
    std::shared_ptr<const SearchIndex> index = m_library.index();
    // The lambda is mutable so that it can move its share of the index on to the worker.
    m_pending = m_scheduler.after(std::max(0.0, delay), [this, generation, index = std::move(index),
                                                         query = m_query, kind = m_kind]() mutable {
        ++m_searchesRun;
        const QDateTime now = m_clock.now();
        m_workers.run(
            this,
            [index = std::move(index), query, kind, now] {
                return index ? index->search(query, kind, limit, now) : std::vector<SearchHit>();
            },
            [this, generation](std::vector<SearchHit> hits) { publish(generation, std::move(hits)); });
    });
}

void SearchModel::publish(quint64 generation, std::vector<SearchHit> hits)
{
    // A newer schedule, or a cancelled one, has made this result stale.
    if (generation != m_generation)
        return;
    ++m_resultsPublished;
    m_hits = std::move(hits);
    // The selection survives a new search while its slide is still among the hits; otherwise the
    // best hit takes its place, or nothing when there are none. hit() looks in m_hits, so the new
    // hits must be stored first.
    if (!m_selection || !hit(*m_selection))
        m_selection = m_hits.empty() ? std::nullopt : std::optional(m_hits.front().ref);
    m_hitList.reset();
    Q_EMIT changed();
    Q_EMIT published();
}

void SearchModel::indexChanged()
{
    schedule(0);
}

void SearchModel::move(int offset)
{
    if (m_hits.empty())
        return;
    // Without a selected row, moving counts from row 0. The target is clamped, not wrapped: with
    // 10 hits, row 8 and offset 3 give 11, which becomes row 9.
    const int current = std::max(0, selectionRow());
    const int target = std::clamp(current + offset, 0, int(m_hits.size()) - 1);
    setSelection(m_hits[size_t(target)].ref);
}

QImage SearchModel::preview(const SlideRef &ref)
{
    if (auto kept = cachedPreview(ref))
        return *kept;
    drawPreview(ref);
    return m_library.thumbnail(ref);
}

void SearchModel::drawPreview(const SlideRef &ref)
{
    if (m_previewsDrawing.contains(ref) || cachedPreview(ref))
        return;
    std::function<QImage()> draw = m_library.pageRender(ref, previewWidth);
    if (!draw)
        return;
    m_previewsDrawing.insert(ref);
    m_workers.run(this, std::move(draw), [this, ref](QImage picture) {
        // Removed before the null check, so a slide whose drawing failed can be asked for again.
        m_previewsDrawing.remove(ref);
        if (picture.isNull())
            return;
        {
            QMutexLocker lock(&m_previewLock);
            // The check comes before the insert: a picture drawn while 40 are kept makes 41, and
            // the next one empties the cache and is then the only one in it.
            if (m_previews.size() > previewLimit)
                m_previews.clear();
            m_previews.insert(ref, picture);
        }
        // Outside the lock, because a listener of changed() may call cachedPreview(), which takes
        // the same non-recursive mutex.
        ++m_previewRevision;
        Q_EMIT changed();
    });
}

std::optional<QImage> SearchModel::cachedPreview(const SlideRef &ref) const
{
    QMutexLocker lock(&m_previewLock);
    const auto it = m_previews.constFind(ref);
    if (it == m_previews.cend())
        return std::nullopt;
    return *it;
}

int SearchModel::previewCount() const
{
    QMutexLocker lock(&m_previewLock);
    return int(m_previews.size());
}

void SearchModel::refreshFrontDeck()
{
    // In these states the app is not asked, and a name learned earlier is dropped.
    if (!m_library.keynoteRunning() || m_library.ownsKeynote()
        || m_library.blocker().kind == LibraryBlocker::Kind::notAuthorized) {
        if (m_frontDeck) {
            m_frontDeck.reset();
            Q_EMIT changed();
        }
        return;
    }
    askFrontDeck();
}

void SearchModel::askFrontDeck()
{
    // One question at a time; it waits for the app like every other user of it.
    if (m_askingFrontDeck)
        return;
    m_askingFrontDeck = true;
    m_library.withKeynote([self = QPointer(this)](std::function<void()> release) {
        if (!self) {
            // The app stays held until release is called, so this is due even when the model is
            // gone.
            release();
            return;
        }
        SearchModel *model = self.data();
        // Back on the GUI thread while the model lives.
        model->m_workers.run(
            model,
            [question = model->m_library.frontDeckQuestion()] { return question ? question() : std::nullopt; },
            [model, release](std::optional<QString> name) {
                release();
                model->m_askingFrontDeck = false;
                // An empty name counts as no front deck, which keeps insertSelected() from acting.
                const std::optional<QString> answer = name && !name->isEmpty() ? name : std::nullopt;
                if (answer != model->m_frontDeck) {
                    model->m_frontDeck = answer;
                    Q_EMIT model->changed();
                }
            });
    });
}

void SearchModel::openSelected()
{
    if (m_selection)
        m_library.open(*m_selection);
}

void SearchModel::insertSelected()
{
    if (!m_selection || !m_frontDeck)
        return;
    const DeckRecord *deck = m_library.deck(m_selection->deckID);
    // Slides of PDF decks are not inserted.
    if (!deck || deck->kind == DeckKind::pdf)
        return;
    m_library.insert(*m_selection, [self = QPointer(this)] {
        if (self)
            self->clearNoticeLater();
    });
}

void SearchModel::copySelected()
{
    if (!m_selection)
        return;
    m_library.copy(*m_selection, [self = QPointer(this)] {
        if (self)
            self->clearNoticeLater();
    });
}

void SearchModel::revealSelected()
{
    if (m_selection)
        m_library.reveal(*m_selection);
}

void SearchModel::clearNoticeLater()
{
    // Calls no longer active are dropped first, so the list does not grow with every notice.
    m_noticeClears.remove_if([](const ScheduledCall &call) { return !call.isActive(); });
    // The notice is remembered now and compared when the time is up, so a different one shown
    // meanwhile is left for its own call to clear.
    m_noticeClears.push_back(m_scheduler.after(noticeTime, [this, seen = m_library.notice()] {
        if (m_library.notice() == seen && seen)
            m_library.clearNotice();
    }));
}
