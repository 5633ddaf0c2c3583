/*
 * Turns the state of the library and of a search into the wording, symbols and measurements shown
 * to the user. The functions are free and keep nothing between calls: a caller passes in records,
 * counts and a locale and gets finished text or geometry back. An empty optional or an empty
 * string means there is nothing to show in that place. Small functions feed larger ones, as
 * kindLabel does for the inspector's kind line and for the no-results message. excerptMarkup is
 * the one that builds markup, so text taken from decks has to be escaped there.
 */
#include "SearchTexts.h"

#include "DeckIndexer.h"
#include "Graphemes.h"
#include "SearchText.h"
#include "Snippet.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SearchTexts {

// The order of the tests is the order of importance: a blocker hides progress, progress hides the
// invitation to start, and the slide count comes last. Loading, scanning and reading pictures have
// no wording of their own here, so they fall through to the later lines.
QString status(const LibraryBlocker &blocker, const LibraryActivity &activity, bool started, qsizetype slides,
               const QString &shortcut, const QString &appName, const QLocale &locale)
{
    switch (blocker.kind) {
    case LibraryBlocker::Kind::keynoteOpen:
        return u"Waiting for %1 to quit"_s.arg(appName);
    case LibraryBlocker::Kind::keynoteStuck:
        return u"%1 needs a click"_s.arg(appName);
    case LibraryBlocker::Kind::notAuthorized:
        return u"Needs permission to use %1"_s.arg(appName);
    case LibraryBlocker::Kind::none:
        break;
    }
    if (activity.kind == LibraryActivity::Kind::indexing)
        return u"Indexing %1 of %2 decks"_s.arg(activity.done).arg(activity.total);
    if (!started)
        return u"Open to choose folders and start"_s;
    const QString count = u"%1 slides"_s.arg(locale.toString(slides));
    if (shortcut.isEmpty())
        return count;
    return count + u" · "_s + shortcut + u" to search"_s;
}

// Answers just for the two blockers that need the user to act. An open app is left to the status
// line, which already says that it is being waited for.
std::optional<ToolAttention> attention(const LibraryBlocker &blocker, const QString &appName)
{
    switch (blocker.kind) {
    case LibraryBlocker::Kind::keynoteStuck:
        return ToolAttention{u"%1 is showing an alert, so Folivo can't read your decks."_s.arg(appName),
                             u"Open Folivo"_s, {}};
    case LibraryBlocker::Kind::notAuthorized:
        return ToolAttention{u"Folivo needs permission to use %1, which renders your slides."_s.arg(appName),
                             u"Open Folivo"_s, {}};
    case LibraryBlocker::Kind::keynoteOpen:
    case LibraryBlocker::Kind::none:
        break;
    }
    return std::nullopt;
}

QString prompt(qsizetype slides, const QLocale &locale)
{
    if (slides <= 0)
        return u"Search your slides"_s;
    return u"Search %1 slides"_s.arg(locale.toString(slides));
}

// No kind means no filter, hence "All". The switch has no default, so a compiler can warn when a
// kind is added without a label; the empty string after it covers a value outside the enumeration.
QString kindLabel(std::optional<DeckKind> kind)
{
    if (!kind)
        return u"All"_s;
    switch (*kind) {
    case DeckKind::keynote:
        return u"Keynote"_s;
    case DeckKind::powerpoint:
        return u"PowerPoint"_s;
    case DeckKind::impress:
        return u"Impress"_s;
    case DeckKind::pdf:
        return u"PDF"_s;
    }
    return {};
}

int gridColumns(double width)
{
    // Each column takes 192 points, gap included. 32 comes off for the margins and 16 goes back on
    // because the last column needs no gap after it. A width of 784 gives 768 / 192 = 4 columns,
    // 783 gives 3, and anything under 592 stays at 2.
    return std::max(2, int(std::floor((width - 32 + 16) / 192)));
}

// The query is tested first, so without one the count plays no part. Exactly 400 hits already read
// as "Top 400 slides", since a list that long is taken to have been cut off.
std::optional<QString> resultsHeader(const QString &query, qsizetype hits)
{
    if (query.isEmpty())
        return u"Recent decks"_s;
    if (hits == 0)
        return std::nullopt;
    if (hits >= 400)
        return u"Top 400 slides"_s;
    return hits == 1 ? u"1 slide"_s : u"%1 slides"_s.arg(hits);
}

QString cardTitle(const std::optional<SlideRecord> &slide)
{
    if (!slide)
        return {};
    return slide->title.isEmpty() ? u"Slide %1"_s.arg(slide->number) : slide->title;
}

QString fileName(const QString &path)
{
    // Works on the path's characters alone, so a deck that has been moved or deleted still gets
    // its name.
    return QFileInfo(path).fileName();
}

QString deckName(const QString &path)
{
    return DeckIndexer::deckName(path);
}

// A hit in the title, the body or the deck's name gets no marker, and neither does a card shown
// without a query, whatever field it carries.
std::optional<Marker> marker(const QString &query, MatchField field)
{
    if (query.isEmpty())
        return std::nullopt;
    if (field == MatchField::notes)
        return Marker{u"text.bubble"_s, u"Found in the presenter notes"_s};
    if (field == MatchField::imageText)
        return Marker{u"photo"_s, u"Found in the text in a picture"_s};
    return std::nullopt;
}

QRectF markRect(const QRectF &fraction, const QSizeF &picture)
{
    // The mark is a little larger than the word, 4 points in width and 2 in height, and keeps the
    // word's centre. For x 0.25, y 0.5, width 0.5, height 0.1 on a picture of 400 by 200, the size
    // is 204 by 22 round (200, 110), so the mark starts at (98, 99) instead of (100, 100).
    const QSizeF size(fraction.width() * picture.width() + 4, fraction.height() * picture.height() + 2);
    const QPointF centre(fraction.center().x() * picture.width(), fraction.center().y() * picture.height());
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QSizeF fitted(const QSizeF &aspect, const QSizeF &space)
{
    // isEmpty also holds for a zero or negative side, which leaves no ratio to keep. The result is
    // then an invalid size, with both sides -1, and not a size of zero.
    if (aspect.isEmpty() || space.isEmpty())
        return {};
    // Just the ratio of `aspect` counts, so small pictures are scaled up too: 4 by 3 in a space of
    // 160 by 90 gives 120 by 90.
    return aspect.scaled(space, Qt::KeepAspectRatio);
}

QString inspectorTitle(const SlideRecord &slide)
{
    return slide.title.isEmpty() ? u"Slide %1"_s.arg(slide.number) : slide.title;
}

QString inspectorPlace(const DeckRecord &deck, const SlideRecord &slide)
{
    // The three values go in with a single arg call, which replaces the markers in one pass. With
    // chained calls, a file name holding "%2" would have the slide number put into it.
    return u"%1 · Slide %2 of %3"_s.arg(fileName(deck.path), QString::number(slide.number),
                                         QString::number(deck.slides.size()));
}

QString inspectorKind(const DeckRecord &deck, const SlideRecord &slide, const QLocale &locale)
{
    // Converted to local time before the date is taken, because the day can differ: 23:30 UTC is
    // already the next day two hours east.
    QString out = kindLabel(deck.kind) + u" · edited "_s
        + locale.toString(deck.modified.toLocalTime().date(), QLocale::ShortFormat);
    if (slide.skipped)
        out += u" · skipped slide"_s;
    return out;
}

std::optional<QString> textOnlyWarning(const DeckRecord &deck)
{
    if (deck.quality == DeckQuality::full)
        return std::nullopt;
    if (deck.note)
        return u"Text only: %1."_s.arg(*deck.note);
    return u"Text only."_s;
}

std::optional<ExcerptChoice> matchExcerpt(MatchField field, const DeckRecord &deck, const SlideRecord &slide)
{
    switch (field) {
    case MatchField::title:
        return ExcerptChoice{u"Found in title"_s, slide.title};
    case MatchField::body:
        return ExcerptChoice{u"Found in slide text"_s, slide.body};
    case MatchField::deckName:
        return ExcerptChoice{u"Found in file name"_s, deckName(deck.path)};
    case MatchField::imageText:
        return ExcerptChoice{u"Found in text in a picture"_s, slide.imageText};
    case MatchField::notes:
        break;
    }
    return std::nullopt;
}

QString excerptMarkup(const QString &text, const QStringList &words, bool full, const QString &markColor)
{
    // Without words there is nothing to centre a passage on, so the long form shows the whole
    // text. The short form goes on to Snippet::make even then.
    if (full && words.isEmpty())
        return SearchText::squeezed(text).toHtmlEscaped();
    const Snippet::Result snippet = Snippet::make(text, words, full ? 240 : 90);
    // Ranges count characters; walk the passage once to turn them into offsets.
    const QString &passage = snippet.text;
    Graphemes graphemes(passage);
    // offsets[n] is where character n begins in UTF-16 units, with one last entry for the end of
    // the passage. An "e" with a combining accent followed by "a" gives {0, 2, 3}, so the range 1
    // to 2 is the "a" at units 2 to 3. The loop ends only if next() moves past `pos`.
    std::vector<qsizetype> offsets{0};
    for (qsizetype pos = 0; pos < passage.size();) {
        pos = graphemes.next(pos);
        offsets.push_back(pos);
    }
    const auto offsetOf = [&](qsizetype character) {
        // Clamped so that a range reaching beyond the passage stops at its end instead of reading
        // outside the vector.
        return offsets[size_t(std::clamp<qsizetype>(character, 0, qsizetype(offsets.size()) - 1))];
    };
    QString out;
    qsizetype cursor = 0;
    // The ranges have to come in order of their start, since one that begins before the cursor is
    // dropped. Text between marks and text inside them is escaped piece by piece; escaping the
    // finished string would destroy the span tags.
    for (const Snippet::Range &range : snippet.ranges) {
        if (range.start < cursor)
            continue; // overlaps a range already marked
        out += passage.mid(offsetOf(cursor), offsetOf(range.start) - offsetOf(cursor)).toHtmlEscaped();
        out += u"<span style=\"color:%1;font-weight:600\">"_s.arg(markColor)
            + passage.mid(offsetOf(range.start), offsetOf(range.end) - offsetOf(range.start)).toHtmlEscaped()
            + u"</span>"_s;
        cursor = range.end;
    }
    out += passage.mid(offsetOf(cursor)).toHtmlEscaped();
    return out;
}

QString activityText(const LibraryActivity &activity, qsizetype slides, qsizetype decks, const QLocale &locale)
{
    switch (activity.kind) {
    case LibraryActivity::Kind::indexing:
        // `done` counts finished decks, so the one being read is the next: with 4 done it says
        // "Reading 5". The deck's name is filled in last, so that a "%1" within it is not taken
        // for a marker.
        return u"Reading %1 of %2: %3"_s.arg(activity.done + 1).arg(activity.total).arg(activity.current);
    case LibraryActivity::Kind::readingImages:
        return u"Reading text in pictures: %1 of %2 slides"_s.arg(activity.done).arg(activity.total);
    case LibraryActivity::Kind::loading:
        return u"Loading your slides…"_s;
    case LibraryActivity::Kind::scanning:
        return u"Checking your folders for new decks…"_s;
    case LibraryActivity::Kind::idle:
        break;
    }
    return u"%1 slides in %2 decks"_s.arg(locale.toString(slides), locale.toString(decks));
}

QString noResultsTitle(const QString &query)
{
    return u"No slides match “%1”"_s.arg(query);
}

QString noResultsMessage(std::optional<DeckKind> kind)
{
    if (kind)
        return u"Nothing in %1 decks. Try All."_s.arg(kindLabel(kind));
    return u"Every word has to be on the slide, in its notes or in the deck's name. Try fewer words, or part of a word."_s;
}

QString noticeSymbol(const LibraryNotice &notice)
{
    return notice.failure ? u"exclamationmark.triangle"_s : u"checkmark.circle"_s;
}

} // namespace SearchTexts
