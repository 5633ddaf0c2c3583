/*
 * Turns counts, dates, paths and deck records into finished English wording, along with the symbol
 * names for boxes and folders. Nothing is remembered between calls and the current time is passed
 * in, so the caller decides when a line is built again. Singular forms are chosen for exactly 1,
 * so zero reads as a plural.
 */
#include "FolivoPanelTexts.h"

#include "RelativeDate.h"
#include "SearchTexts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace FolivoPanelTexts {

QString slideCount(qsizetype slides, const QLocale &locale)
{
    return locale.toString(qint64(slides));
}

QString slidesUnit(qsizetype slides)
{
    return slides == 1 ? u"slide"_s : u"slides"_s;
}

QString breakdown(const std::vector<DeckRecord> &decks)
{
    QStringList items;
    // The order of the items comes from allDeckKinds(), not from the decks, so the line stays
    // stable when the library is reordered.
    for (const DeckKind kind : allDeckKinds()) {
        const auto count = std::count_if(decks.begin(), decks.end(), [kind](const DeckRecord &deck) { return deck.kind == kind; });
        if (count == 0)
            continue;
        items << QString::number(count) + u' ' + SearchTexts::kindLabel(kind);
    }
    const auto n = decks.size();
    return u"in %1 %2: %3"_s.arg(QString::number(n), n == 1 ? u"deck"_s : u"decks"_s, items.join(u", "_s));
}

QString deckLine(const std::vector<DeckRecord> &decks, bool idle)
{
    // An empty list must not reach breakdown, which would give "in 0 decks: " with nothing after
    // the colon.
    if (!decks.empty())
        return breakdown(decks);
    return idle ? u"No decks found in your folders yet."_s : u"Looking for decks…"_s;
}

QString indexingLine(int done, int total, const QString &current)
{
    // `done` counts finished decks, so the one being read is done + 1: with 0 of 12 finished the
    // line says 1 of 12. A single arg call fills all places at once, so a "%1" inside a file name
    // stays as it is.
    return u"Reading %1 of %2: %3"_s.arg(QString::number(done + 1), QString::number(total), current);
}

QString readingImagesLine(int done, int total)
{
    return u"Reading text in pictures: %1 of %2 slides. Search works meanwhile."_s.arg(QString::number(done),
                                                                                         QString::number(total));
}

QString loadingLine()
{
    return u"Loading your slides…"_s;
}

QString scanningLine()
{
    return u"Checking your folders for new decks…"_s;
}

QString checkedLine(const std::optional<QDateTime> &lastScan, const QDateTime &now)
{
    if (!lastScan)
        return u"Not checked yet"_s;
    return u"Up to date · checked "_s + RelativeDate::text(*lastScan, now);
}

BlockerBox keynoteOpenBox(int waiting, const QString &appName)
{
    // The values follow BlockerBox's field order: symbol, title, message, button. Both %3 places
    // take the app's name.
    return {u"hourglass"_s, u"Waiting for you to quit %1"_s.arg(appName),
            u"%1 %2 %3 to make slide pictures. Folivo won't open windows in %3 while you're using it. "
            "Until then they're searchable by text."_s.arg(QString::number(waiting),
                                                           waiting == 1 ? u"deck needs"_s : u"decks need"_s, appName),
            u"Use %1 Now"_s.arg(appName)};
}

BlockerBox keynoteStuckBox(const QString &deck, const QString &appName)
{
    return {u"exclamationmark.bubble"_s, u"%1 is showing a message"_s.arg(appName),
            u"It stopped while opening %1, probably to say the file can't be opened. Close the message in %2, "
            "then resume."_s.arg(deck, appName),
            u"Resume"_s};
}

BlockerBox notAuthorizedBox(const QString &appName)
{
    // There is no privacy pane to send the user to here: the message stops before it, and the
    // button resumes.
    return {u"hand.raised"_s, u"Folivo can't use %1"_s.arg(appName),
            u"Keynote and PowerPoint decks are searchable by text only. To see every slide, check that %1 "
            "opens and converts a deck, then resume."_s.arg(appName),
            u"Resume"_s};
}

QString partialDecksLabel(int decks)
{
    return u"%1 %2 searchable by text only"_s.arg(QString::number(decks), decks == 1 ? u"deck is"_s : u"decks are"_s);
}

QString partialDeckNote(const std::optional<QString> &note)
{
    // Only an absent note gets the fallback; one that is present but empty is returned empty.
    return note ? *note : u"Text only"_s;
}

QString moreDecksLine(int decks)
{
    // Nine decks give "and 1 more"; eight or fewer give an empty string.
    return decks > partialDecksListed ? u"and %1 more"_s.arg(QString::number(decks - partialDecksListed)) : QString();
}

QString folderName(const QString &folder)
{
    static const QString cloudStorage = u"~/Library/CloudStorage/"_s;
    // Both iCloud names need the exact path written with "~"; a folder below them, or an absolute
    // path, is returned unchanged at the end.
    if (folder == "~/Library/Mobile Documents/com~apple~CloudDocs"_L1)
        return u"iCloud Drive"_s;
    if (folder == "~/Library/Mobile Documents/com~apple~Keynote/Documents"_L1)
        return u"Keynote in iCloud"_s;
    if (folder.startsWith(cloudStorage)) {
        QString rest = folder.mid(cloudStorage.size());
        // Only the first hyphen becomes a space: "Drive-Work-Old" reads "Drive Work-Old".
        const qsizetype hyphen = rest.indexOf(u'-');
        if (hyphen >= 0)
            rest[hyphen] = u' ';
        return rest;
    }
    return folder;
}

QString folderIcon(const QString &folder)
{
    // Matches anywhere in the path, so subfolders get the cloud icon even where folderName shows
    // their full path.
    if (folder.contains("Mobile Documents"_L1) || folder.contains("CloudStorage"_L1))
        return u"icloud"_s;
    if (folder == "~/Desktop"_L1)
        return u"menubar.dock.rectangle"_s;
    if (folder == "~/Downloads"_L1)
        return u"arrow.down.circle"_s;
    return u"folder"_s;
}

QString indexSizeLine(qint64 bytes, const QLocale &locale)
{
    // A negative size counts as 0. SI units step by 1000, so 12,400,000 bytes read as 12.4 MB.
    return locale.formattedDataSize(std::max<qint64>(bytes, 0), 1, QLocale::DataSizeSIFormat) + u" of slide pictures"_s;
}

QString welcomeCaption(const QString &appName)
{
    return u"%1 turns each deck into slide pictures in the background, hidden."_s.arg(appName);
}

} // namespace FolivoPanelTexts
