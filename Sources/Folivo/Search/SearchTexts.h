#pragma once

#include "Models.h"
#include "SearchIndex.h"
#include "SearchLibrary.h"
#include "ToolRecords.h"

#include <QLocale>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// The words, counts and shapes the tool and its search window show, worked out from the
// library's state and the model's, so each rule is in one place and can be tried on its own.
namespace SearchTexts {

// The tool's status line. `shortcut` is the search shortcut's label, or empty when the shortcut
// is not held (another program has it): the line then offers none.
QString status(const LibraryBlocker &blocker, const LibraryActivity &activity, bool started, qsizetype slides,
               const QString &shortcut, const QString &appName, const QLocale &locale = QLocale());
std::optional<ToolAttention> attention(const LibraryBlocker &blocker, const QString &appName);

// The search field's placeholder.
QString prompt(qsizetype slides, const QLocale &locale = QLocale());
QString kindLabel(std::optional<DeckKind> kind); // "All", "Keynote", "PowerPoint", "Impress", "PDF"

// Columns of the results grid for the width it is given.
int gridColumns(double width);
// The line above the results; none for a query without hits.
std::optional<QString> resultsHeader(const QString &query, qsizetype hits);

// A card's title line: empty without a record, "Slide <n>" for an empty title.
QString cardTitle(const std::optional<SlideRecord> &slide);
// The deck file's name without its extension.
QString deckName(const QString &path);
QString fileName(const QString &path);

// The symbol beside a card's slide number when the words were found off the slide's face.
struct Marker
{
    QString symbol;
    QString tooltip;
    friend bool operator==(const Marker &, const Marker &) = default;
};
std::optional<Marker> marker(const QString &query, MatchField field);

// A word mark over a picture drawn `picture` points large, for a rectangle in fractions of it.
QRectF markRect(const QRectF &fraction, const QSizeF &picture);
// The largest 16:9 box inside `space`, and a picture's own aspect fitted inside that.
QSizeF fitted(const QSizeF &aspect, const QSizeF &space);

// The inspector's lines.
QString inspectorTitle(const SlideRecord &slide);
QString inspectorPlace(const DeckRecord &deck, const SlideRecord &slide);
QString inspectorKind(const DeckRecord &deck, const SlideRecord &slide, const QLocale &locale = QLocale());
// The text-only warning; none for a fully indexed deck.
std::optional<QString> textOnlyWarning(const DeckRecord &deck);

struct ExcerptChoice
{
    QString label;
    QString text;
    friend bool operator==(const ExcerptChoice &, const ExcerptChoice &) = default;
};
// The match excerpt for a hit's field; none for a notes hit (the notes excerpt shows it).
std::optional<ExcerptChoice> matchExcerpt(MatchField field, const DeckRecord &deck, const SlideRecord &slide);
// A passage of `text` with the words marked, as styled text with everything else escaped.
// `full` gives the long passage (radius 240) and, with no words, the whole text squeezed.
QString excerptMarkup(const QString &text, const QStringList &words, bool full, const QString &markColor);

// The status bar's left part and whether a spinner goes with it.
QString activityText(const LibraryActivity &activity, qsizetype slides, qsizetype decks,
                     const QLocale &locale = QLocale());

// The no-results view.
QString noResultsTitle(const QString &query);
QString noResultsMessage(std::optional<DeckKind> kind);

// The notice line's symbol.
QString noticeSymbol(const LibraryNotice &notice);

} // namespace SearchTexts
