#pragma once

#include "Models.h"
#include "Scheduler.h"
#include "SearchIndex.h"
#include "SearchLibrary.h"
#include "Worker.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <list>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class SearchModel;

// The hits as rows for the results grid: one per hit, in rank order.
class HitListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { IdentityRole = Qt::UserRole + 1, DeckIdRole, NumberRole, TitleRole, DeckNameRole, MarkerRole, MarkerTipRole };

    explicit HitListModel(SearchModel &model);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset() { beginResetModel(); endResetModel(); }
    // The texts of every row changed (a deck was read again); rows stay.
    void refreshTexts();

private:
    SearchModel &m_model;
};

// The state behind the search window: the query and kind filter, the ranked hits, the selected
// slide, the front deck of the presentation app, and the actions on the selected slide. It lives
// on the GUI thread; the search itself runs on a worker over the index shared at the moment it
// was scheduled, and a search that was cancelled, or overtaken by a newer one, publishes nothing.
class SearchModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed FINAL)
    // -1: every kind; else the DeckKind's value.
    Q_PROPERTY(int kind READ kindValue WRITE setKindValue NOTIFY changed FINAL)
    Q_PROPERTY(QAbstractListModel *hits READ hitList CONSTANT FINAL)
    Q_PROPERTY(int hitCount READ hitCount NOTIFY changed FINAL)
    Q_PROPERTY(QString selection READ selectionIdentity WRITE selectIdentity NOTIFY changed FINAL)
    Q_PROPERTY(int selectionRow READ selectionRow NOTIFY changed FINAL)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY changed FINAL)
    Q_PROPERTY(QString frontDeck READ frontDeckText NOTIFY changed FINAL)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged FINAL)
    Q_PROPERTY(int previewRevision READ previewRevision NOTIFY changed FINAL)

public:
    static constexpr qsizetype limit = 400;
    static constexpr double typingDelay = 0.07;
    static constexpr double noticeTime = 4.0;
    static constexpr int previewWidth = 1100;
    static constexpr int previewLimit = 40; // the cache is emptied when it holds more

    SearchModel(SearchLibrary &library, Scheduler &scheduler, Clock &clock, QObject *parent = nullptr);
    ~SearchModel() override;

    SearchLibrary &library() const { return m_library; }

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    std::optional<DeckKind> kind() const { return m_kind; }
    void setKind(std::optional<DeckKind> kind);
    int kindValue() const { return m_kind ? int(*m_kind) : -1; }
    void setKindValue(int value);

    const std::vector<SearchHit> &hits() const { return m_hits; }
    int hitCount() const { return int(m_hits.size()); }
    QAbstractListModel *hitList() { return &m_hitList; }
    std::optional<SearchHit> hit(const SlideRef &ref) const;

    const std::optional<SlideRef> &selection() const { return m_selection; }
    void setSelection(std::optional<SlideRef> ref);
    QString selectionIdentity() const { return m_selection ? m_selection->identity() : QString(); }
    // Selects the hit of that identity; an unknown one clears the selection.
    void selectIdentity(const QString &identity);
    int selectionRow() const;

    int focusRequest() const { return m_focusRequest; }
    void raiseFocusRequest();

    const std::optional<QString> &frontDeck() const { return m_frontDeck; }
    QString frontDeckText() const { return m_frontDeck.value_or(QString()); }
    int columns() const { return m_columns; }
    void setColumns(int columns);

    // Starts a search after `delay` seconds, cancelling the one pending.
    void schedule(double delay);
    Q_INVOKABLE void move(int offset);

    // The large picture of a slide: drawn once on a worker and kept (changed() follows when it is
    // ready); until then, and for a slide without a page, the stored small picture.
    QImage preview(const SlideRef &ref);
    // Starts drawing the large picture unless it is kept or being drawn; what the inspector asks
    // for the selection, without reading the small picture it has no use for.
    void drawPreview(const SlideRef &ref);
    // The drawn picture when it is kept; callable from any thread.
    std::optional<QImage> cachedPreview(const SlideRef &ref) const;
    int previewCount() const;
    int previewRevision() const { return m_previewRevision; }

    void refreshFrontDeck();
    Q_INVOKABLE void openSelected();
    Q_INVOKABLE void insertSelected();
    Q_INVOKABLE void copySelected();
    Q_INVOKABLE void revealSelected();
    void clearNoticeLater();

    // Searches run and results published so far.
    int searchesRun() const { return m_searchesRun; }
    int resultsPublished() const { return m_resultsPublished; }

Q_SIGNALS:
    void changed();
    void columnsChanged();
    // Hits from a search were published.
    void published();

private:
    void indexChanged();
    void publish(quint64 generation, std::vector<SearchHit> hits);
    void askFrontDeck();

    SearchLibrary &m_library;
    Scheduler &m_scheduler;
    Clock &m_clock;
    QString m_query;
    std::optional<DeckKind> m_kind;
    std::vector<SearchHit> m_hits;
    std::optional<SlideRef> m_selection;
    int m_focusRequest = 0;
    std::optional<QString> m_frontDeck;
    int m_columns = 3;
    std::shared_ptr<const SearchIndex> m_index;

    ScheduledCall m_pending;
    quint64 m_generation = 0;
    int m_searchesRun = 0;
    int m_resultsPublished = 0;

    mutable QMutex m_previewLock;
    QHash<SlideRef, QImage> m_previews;
    QSet<SlideRef> m_previewsDrawing;
    int m_previewRevision = 0;

    bool m_askingFrontDeck = false;
    std::list<ScheduledCall> m_noticeClears;

    HitListModel m_hitList{*this};
    // Last, so it is gone (its work done) before anything a worker's result touches.
    Worker m_workers{QStringLiteral("Folivo search"), 2}; // a search and a picture at once
};
