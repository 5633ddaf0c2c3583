#pragma once

#include "Models.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// The sentences of Folivo's panel that depend on the library's state, built where they can be
// tested; the panel's view model hands them to the views.
namespace FolivoPanelTexts {

// The slide count with the locale's grouping ("1,240") and its unit ("slide" or "slides").
QString slideCount(qsizetype slides, const QLocale &locale = QLocale());
QString slidesUnit(qsizetype slides);
// "in 12 decks: 5 Keynote, 7 PDF": kinds without decks left out, numbers without grouping.
QString breakdown(const std::vector<DeckRecord> &decks);
// The line under the count: the breakdown, or what an empty library is doing.
QString deckLine(const std::vector<DeckRecord> &decks, bool idle);

// The activity row.
QString indexingLine(int done, int total, const QString &current); // "Reading 1 of 12: Roadmap.key"
QString readingImagesLine(int done, int total);
QString scanningLine();
// While the stored decks are read at start.
QString loadingLine();
// "Up to date · checked 5 minutes ago", or "Not checked yet".
QString checkedLine(const std::optional<QDateTime> &lastScan, const QDateTime &now);

// The box that says why rendering through the presentation app waits, and its one button.
struct BlockerBox
{
    QString symbol;
    QString title;
    QString message;
    QString button;
};
BlockerBox keynoteOpenBox(int waiting, const QString &appName);
BlockerBox keynoteStuckBox(const QString &deck, const QString &appName);
BlockerBox notAuthorizedBox(const QString &appName);

// "3 decks are searchable by text only".
QString partialDecksLabel(int decks);
// The line under a partial deck's file name.
QString partialDeckNote(const std::optional<QString> &note);
// "and 1 more" past the eight decks listed; empty when all are listed.
QString moreDecksLine(int decks);
inline constexpr int partialDecksListed = 8;

// A chosen folder as the lists show it, and its icon's symbol name.
QString folderName(const QString &folder);
QString folderIcon(const QString &folder);

// "12.4 MB of slide pictures".
QString indexSizeLine(qint64 bytes, const QLocale &locale = QLocale());

// The welcome's caption under the folders.
QString welcomeCaption(const QString &appName);

} // namespace FolivoPanelTexts
