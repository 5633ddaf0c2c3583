#pragma once

#include "SearchLibrary.h"

#include <QColor>
#include <QMimeData>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantList>

#include <vector>

class SearchModel;

// What the search window's views show, read from the library and the search model: which
// content fills the window, the texts of the bar, grid, inspector, actions and status bar, and the
// selected slide's details. The views only lay these out.
class SearchViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(SearchModel *model READ model CONSTANT FINAL)
    // Marked words are drawn in this colour (the palette's accent, set by the views).
    Q_PROPERTY(QColor markColor READ markColor WRITE setMarkColor NOTIFY changed FINAL)

    Q_PROPERTY(QString content READ content NOTIFY changed FINAL) // notStarted, noDecks, looking, results
    Q_PROPERTY(QString placeholderSymbol READ placeholderSymbol NOTIFY changed FINAL)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString placeholderMessage READ placeholderMessage NOTIFY changed FINAL)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList chips READ chips CONSTANT FINAL)
    Q_PROPERTY(QString header READ header NOTIFY changed FINAL)
    Q_PROPERTY(bool noResults READ noResults NOTIFY changed FINAL)
    Q_PROPERTY(QString noResultsTitle READ noResultsTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString noResultsMessage READ noResultsMessage NOTIFY changed FINAL)
    Q_PROPERTY(QString activityText READ activityText NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    Q_PROPERTY(QString gestureHint MEMBER gestureHint CONSTANT FINAL)

    Q_PROPERTY(bool hasSlide READ hasSlide NOTIFY changed FINAL)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed FINAL)
    Q_PROPERTY(QString slideTitle READ slideTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString slidePlace READ slidePlace NOTIFY changed FINAL)
    Q_PROPERTY(QString slideKind READ slideKind NOTIFY changed FINAL)
    Q_PROPERTY(QString warning READ warning NOTIFY changed FINAL)
    Q_PROPERTY(QString matchLabel READ matchLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString matchText READ matchText NOTIFY changed FINAL)
    Q_PROPERTY(QString notesLabel READ notesLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString notesText READ notesText NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList highlights READ highlights NOTIFY changed FINAL)
    Q_PROPERTY(QString previewSource READ previewSource NOTIFY changed FINAL)

    Q_PROPERTY(QString notice READ notice NOTIFY changed FINAL)
    Q_PROPERTY(QString noticeSymbol READ noticeSymbol NOTIFY changed FINAL)
    Q_PROPERTY(bool noticeFailure READ noticeFailure NOTIFY changed FINAL)
    Q_PROPERTY(QString addTitle READ addTitle NOTIFY changed FINAL) // empty: no add row
    Q_PROPERTY(QString addTooltip READ addTooltip NOTIFY changed FINAL)
    Q_PROPERTY(QString openTitle READ openTitle NOTIFY changed FINAL)

public:
    static inline const QString gestureHint = QStringLiteral("↑↓ select   ↩ open   Ctrl+C copy   drag into any app");

    SearchViewModel(SearchModel &model, QObject *parent = nullptr);

    SearchModel *model() const { return &m_model; }
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor &color);

    QString content() const;
    QString placeholderSymbol() const;
    QString placeholderTitle() const;
    QString placeholderMessage() const;
    QString prompt() const;
    QVariantList chips() const;
    QString header() const;
    bool noResults() const;
    QString noResultsTitle() const;
    QString noResultsMessage() const;
    QString activityText() const;
    bool busy() const;

    bool hasSlide() const { return selected().has_value(); }
    QString emptyText() const;
    QString slideTitle() const;
    QString slidePlace() const;
    QString slideKind() const;
    QString warning() const;
    QString matchLabel() const;
    QString matchText() const;
    QString notesLabel() const;
    QString notesText() const;
    QVariantList highlights() const;
    QString previewSource() const;

    QString notice() const;
    QString noticeSymbol() const;
    bool noticeFailure() const;
    QString addTitle() const;
    QString addTooltip() const;
    QString openTitle() const;

    Q_INVOKABLE int columnsFor(double width) const;
    // A word mark's rectangle over a picture drawn `width` by `height`.
    Q_INVOKABLE QRectF markRect(const QRectF &fraction, double width, double height) const;
    // The image URL of a slide's small picture.
    Q_INVOKABLE QString thumbnailSource(const QString &identity) const;
    // Selects the slide and opens it.
    Q_INVOKABLE void openIdentity(const QString &identity);
    // Drags the slide's picture out of the window: a file written when the drag starts, offered
    // as its address and as PNG data. It is drawn off the GUI thread; the drag begins once the
    // file is there if the mouse button is still down, and not at all when it cannot be written.
    Q_INVOKABLE void drag(const QString &identity, QObject *source);
    // What a drag of the file carries.
    static QMimeData *dragData(const SlideDragFile &file);

Q_SIGNALS:
    void changed();

private:
    // Read anew for each property: the deck is the library's own record, not a copy of it.
    struct Selected
    {
        SlideRef ref;
        const DeckRecord &deck;
        SlideRecord slide;
    };
    std::optional<Selected> selected() const;
    QStringList words() const;
    std::optional<SearchHit> selectedHit() const;
    std::optional<SlideRef> refOf(const QString &identity) const;
    // An excerpt's markup, made again only for another text, other words or another colour:
    // making one folds the whole slide text, and the inspector reads its excerpts at every change
    // of the library or the model.
    QString excerpt(const QString &text, const QStringList &words, bool full) const;

    struct Excerpt
    {
        QString text;
        QStringList words;
        bool full = false;
        QColor color;
        QString markup;
    };

    SearchModel &m_model;
    SearchLibrary &m_library;
    QColor m_markColor{0x2e, 0x57, 0xe0};
    mutable std::vector<Excerpt> m_excerpts; // the last few made, newest first
};
