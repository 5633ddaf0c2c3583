/*
 * Offers the search window what it displays, worked out on each reading from the search model and
 * the library behind it. The getters hold no copy of that state; what is kept here is the mark
 * colour and a few finished excerpts. One changed signal tells the view to read everything again,
 * so getters run often and should stay cheap. Those about the selected slide go through
 * selected(), and the wording comes from SearchTexts. Opening and dragging start from a slide's
 * identity string, which the view hands back.
 */
#include "SearchViewModel.h"

#include "SearchModel.h"
#include "SearchTexts.h"

#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

SearchViewModel::SearchViewModel(SearchModel &model, QObject *parent)
    : QObject(parent), m_model(model), m_library(model.library())
{
    // Signal to signal: whatever the model announces is passed on as it is, with no record of
    // which value changed.
    connect(&m_model, &SearchModel::changed, this, &SearchViewModel::changed);
}

void SearchViewModel::setMarkColor(const QColor &color)
{
    // Without this test, setting the same colour again would make the view read everything anew,
    // and a view that sets the colour in answer to changed would never come to rest. The stored
    // excerpts need no clearing, because the colour is part of what they are looked up by.
    if (color == m_markColor)
        return;
    m_markColor = color;
    Q_EMIT changed();
}

// The state names are plain strings that the placeholder getters compare against, so a name
// changed here has to change there too. One known deck is enough for "results", even while
// indexing goes on; "noDecks" is said only once the library is idle, since until then decks may
// still turn up.
QString SearchViewModel::content() const
{
    if (!m_library.started())
        return u"notStarted"_s;
    if (m_library.deckCount() > 0)
        return u"results"_s;
    return m_library.activity().kind == LibraryActivity::Kind::idle ? u"noDecks"_s : u"looking"_s;
}

QString SearchViewModel::placeholderSymbol() const
{
    const QString state = content();
    if (state == u"notStarted")
        return u"rectangle.and.text.magnifyingglass"_s;
    return state == u"noDecks" ? u"folder"_s : u"magnifyingglass"_s;
}

QString SearchViewModel::placeholderTitle() const
{
    const QString state = content();
    if (state == u"notStarted")
        return u"Folivo hasn't read your decks yet"_s;
    return state == u"noDecks" ? u"No decks found"_s : u"Looking for decks…"_s;
}

QString SearchViewModel::placeholderMessage() const
{
    const QString state = content();
    if (state == u"notStarted")
        return u"Click the Folivo icon in the tray to start indexing."_s;
    if (state == u"noDecks")
        return u"Folivo looked in %1 folders and found no PowerPoint, Impress, Keynote or PDF decks. Add the folder where "
               u"your decks live in Folivo's settings, in the tray."_s.arg(m_library.folderCount());
    return u"Slides show up here as each deck is read."_s;
}

QString SearchViewModel::prompt() const
{
    // There may be no index yet; that counts as no slides, which gives the prompt without a
    // number.
    const auto index = m_library.index();
    return SearchTexts::prompt(index ? index->rowCount() : 0);
}

QVariantList SearchViewModel::chips() const
{
    // -1 stands for no filter, so no deck kind may have that value. Its label is the "All" that
    // the no-results message tells the user to try.
    QVariantList out{QVariantMap{{u"label"_s, SearchTexts::kindLabel(std::nullopt)}, {u"kind"_s, -1}}};
    for (DeckKind kind : allDeckKinds())
        out << QVariantMap{{u"label"_s, SearchTexts::kindLabel(kind)}, {u"kind"_s, int(kind)}};
    return out;
}

QString SearchViewModel::header() const
{
    return SearchTexts::resultsHeader(m_model.query(), m_model.hitCount()).value_or(QString());
}

bool SearchViewModel::noResults() const
{
    return !m_model.query().isEmpty() && m_model.hits().empty();
}

QString SearchViewModel::noResultsTitle() const
{
    return SearchTexts::noResultsTitle(m_model.query());
}

QString SearchViewModel::noResultsMessage() const
{
    return SearchTexts::noResultsMessage(m_model.kind());
}

QString SearchViewModel::activityText() const
{
    const auto index = m_library.index();
    return SearchTexts::activityText(m_library.activity(), index ? index->rowCount() : 0, m_library.deckCount());
}

bool SearchViewModel::busy() const
{
    return m_library.activity().kind != LibraryActivity::Kind::idle;
}

// Looks the selection up afresh on each call, because it is just a reference and the deck or slide
// behind it may have left the library. A failure at any of the three steps gives nothing, which
// the getters turn into an empty string or list.
std::optional<SearchViewModel::Selected> SearchViewModel::selected() const
{
    const std::optional<SlideRef> &ref = m_model.selection();
    if (!ref)
        return std::nullopt;
    const DeckRecord *deck = m_library.deck(ref->deckID);
    if (!deck)
        return std::nullopt;
    std::optional<SlideRecord> slide = m_library.slide(*ref);
    if (!slide)
        return std::nullopt;
    return Selected{*ref, *deck, std::move(*slide)};
}

QStringList SearchViewModel::words() const
{
    return SearchIndex::tokens(m_model.query());
}

std::optional<SearchHit> SearchViewModel::selectedHit() const
{
    return m_model.selection() ? m_model.hit(*m_model.selection()) : std::nullopt;
}

// Looks at the hits alone and not at the selection, so the view has to decide when this text has a
// place.
QString SearchViewModel::emptyText() const
{
    return m_model.hits().empty() ? QString() : u"Select a slide"_s;
}

QString SearchViewModel::slideTitle() const
{
    const auto current = selected();
    return current ? SearchTexts::inspectorTitle(current->slide) : QString();
}

QString SearchViewModel::slidePlace() const
{
    const auto current = selected();
    return current ? SearchTexts::inspectorPlace(current->deck, current->slide) : QString();
}

QString SearchViewModel::slideKind() const
{
    const auto current = selected();
    return current ? SearchTexts::inspectorKind(current->deck, current->slide) : QString();
}

QString SearchViewModel::warning() const
{
    const auto current = selected();
    return current ? SearchTexts::textOnlyWarning(current->deck).value_or(QString()) : QString();
}

// Needs a slide, a hit for it and at least one search word. The words are tested and not the
// query, since a query can hold text without yielding a word. A hit in the notes gives no label
// here; notesLabel speaks for it.
QString SearchViewModel::matchLabel() const
{
    const auto current = selected();
    const auto hit = selectedHit();
    if (!current || !hit || words().isEmpty())
        return {};
    const auto choice = SearchTexts::matchExcerpt(hit->field, current->deck, current->slide);
    return choice ? choice->label : QString();
}

// Keeps the same conditions as matchLabel, so that label and excerpt appear and vanish together.
// The excerpt is the short form.
QString SearchViewModel::matchText() const
{
    const auto current = selected();
    const auto hit = selectedHit();
    const QStringList found = words();
    if (!current || !hit || found.isEmpty())
        return {};
    const auto choice = SearchTexts::matchExcerpt(hit->field, current->deck, current->slide);
    return choice ? excerpt(choice->text, found, false) : QString();
}

// Notes are shown whenever the slide has some; a hit in them changes just the wording of the
// label.
QString SearchViewModel::notesLabel() const
{
    const auto current = selected();
    if (!current || current->slide.notes.isEmpty())
        return {};
    const auto hit = selectedHit();
    return hit && hit->field == MatchField::notes && !words().isEmpty() ? u"Found in presenter notes"_s
                                                                        : u"Presenter notes"_s;
}

QString SearchViewModel::notesText() const
{
    const auto current = selected();
    if (!current || current->slide.notes.isEmpty())
        return {};
    // The long form: a wide passage round the words, or the whole notes when there is no search
    // word.
    return excerpt(current->slide.notes, words(), true);
}

// Remembers the latest markups, because the getters are read again at each change and building a
// passage walks its text. All four inputs are compared, so an entry cannot go out of date; the
// text comes last as the longest to compare.
QString SearchViewModel::excerpt(const QString &text, const QStringList &words, bool full) const
{
    constexpr size_t kept = 4; // the match and the notes, and the two before them
    const auto it = std::find_if(m_excerpts.begin(), m_excerpts.end(), [&](const Excerpt &e) {
        return e.full == full && e.color == m_markColor && e.words == words && e.text == text;
    });
    if (it != m_excerpts.end())
        return it->markup;
    QString markup = SearchTexts::excerptMarkup(text, words, full, m_markColor.name());
    // New entries go in front and the one at the back is dropped once there are five. Finding an
    // entry does not move it forward, so the oldest goes first, however often it was used.
    m_excerpts.insert(m_excerpts.begin(), Excerpt{text, words, full, m_markColor, markup});
    if (m_excerpts.size() > kept)
        m_excerpts.pop_back();
    return markup;
}

QVariantList SearchViewModel::highlights() const
{
    QVariantList out;
    if (const auto current = selected()) {
        for (const QRectF &rect : m_library.highlights(current->ref, words()))
            out << rect;
    }
    return out;
}

// Reading this also has an effect: it asks the model to draw the large picture. As the view reads
// it again after each change, drawPreview has to put up with repeated requests for the same slide.
QString SearchViewModel::previewSource() const
{
    const auto current = selected();
    if (!current)
        return {};
    m_model.drawPreview(current->ref);
    // The revision makes the picture load again once the large one is drawn.
    return u"image://folivo/preview/%1/%2?r=%3"_s.arg(current->ref.deckID)
        .arg(current->ref.number)
        .arg(m_model.previewRevision());
}

QString SearchViewModel::notice() const
{
    const auto notice = m_library.notice();
    return notice ? notice->text : QString();
}

QString SearchViewModel::noticeSymbol() const
{
    const auto notice = m_library.notice();
    return notice ? SearchTexts::noticeSymbol(*notice) : QString();
}

bool SearchViewModel::noticeFailure() const
{
    const auto notice = m_library.notice();
    return notice && notice->failure;
}

// An empty title means that adding is not on offer: no slide is selected, no deck is in front to
// add to, or the slide comes from a PDF, which has no editable slide to copy.
QString SearchViewModel::addTitle() const
{
    const auto current = selected();
    if (!current || !m_model.frontDeck() || current->deck.kind == DeckKind::pdf)
        return {};
    return u"Add to “%1”"_s.arg(*m_model.frontDeck());
}

QString SearchViewModel::addTooltip() const
{
    return u"Adds an editable copy of this slide after the current slide in %1"_s.arg(m_library.keynoteName());
}

QString SearchViewModel::openTitle() const
{
    // Every deck opens at its first slide: the desktop's apps take no slide to open at.
    return u"Open Deck"_s;
}

int SearchViewModel::columnsFor(double width) const
{
    return SearchTexts::gridColumns(width);
}

QRectF SearchViewModel::markRect(const QRectF &fraction, double width, double height) const
{
    return SearchTexts::markRect(fraction, QSizeF(width, height));
}

QString SearchViewModel::thumbnailSource(const QString &identity) const
{
    QString path = identity;
    path.replace(QLatin1Char('#'), QLatin1Char('/'));
    return u"image://folivo/thumb/"_s + path;
}

void SearchViewModel::openIdentity(const QString &identity)
{
    // The selection has to be made first, because openSelected takes no slide and works on
    // whatever is selected.
    m_model.selectIdentity(identity);
    m_model.openSelected();
}

// Turns the view's string back into a reference by comparing it with the identity of each hit. The
// selection is tried afterwards, since a selected slide need not be among the current hits.
std::optional<SlideRef> SearchViewModel::refOf(const QString &identity) const
{
    for (const SearchHit &hit : m_model.hits()) {
        if (hit.ref.identity() == identity)
            return hit.ref;
    }
    if (m_model.selection() && m_model.selection()->identity() == identity)
        return m_model.selection();
    return std::nullopt;
}

// Offers the slide in two forms, as a file for targets that take files and as PNG data for those
// that take pictures. The caller owns the result until it hands it to a QDrag.
QMimeData *SearchViewModel::dragData(const SlideDragFile &file)
{
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file.path)});
    data->setData(u"image/png"_s, file.png);
    return data;
}

void SearchViewModel::drag(const QString &identity, QObject *source)
{
    const std::optional<SlideRef> ref = refOf(identity);
    if (!ref)
        return;
    // The file may arrive after the call has returned, so the source is held by a QPointer, which
    // turns null if the object is destroyed in the meantime. The lambda does not capture `this`,
    // so dragData has to remain static.
    m_library.dragFile(*ref, [origin = QPointer<QObject>(source ? source : this)](std::optional<SlideDragFile> file) {
        // A button let go while the slide was drawn ended the gesture before the drag began.
        if (!file || !origin || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            return;
        auto *drag = new QDrag(origin);
        // The drag takes ownership of the mime data here, so it must not be deleted separately.
        drag->setMimeData(dragData(*file));
        // Does not return until the drag has ended, so the deletion below is asked for only after
        // the drop or the cancelling. Only copying is offered, so a target cannot ask for the file
        // to be moved away.
        drag->exec(Qt::CopyAction);
        drag->deleteLater();
    });
}
