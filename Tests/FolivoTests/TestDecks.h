#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Decks made by LibreOffice from a flat ODF presentation that this file writes: titles,
// bullets, notes, a hidden slide, a table, a group, a slide number and a picture of text. Made
// once per build folder and kept there; empty paths when LibreOffice is not installed.
namespace TestDecks {

struct Paths
{
    QString fodp;
    QString pptx;
    QString pdf; // every slide, the hidden one included
    QString odp; // LibreOffice's own package, made from the PowerPoint deck
    bool ok() const { return !pptx.isEmpty(); }
};

// The slides' texts, as the tests expect them back.
inline constexpr const char *titles[] = {"Quarterly Results", "Backup numbers", "Regional table", "Grouped shapes", "Whiteboard photo"};

Paths ensure();

// Runs LibreOffice headless with a private profile: converts `source` to `format` in `outDir`.
bool convert(const QString &source, const QString &format, const QString &outDir);
// The same for several sources in one run.
bool convert(const QStringList &sources, const QString &format, const QString &outDir);

// Writes a flat ODF presentation of `slides` slides made from `seed`: a numbered title and
// bullets of project words (some German and French), notes, every fifth slide a picture of
// text, every thirteenth hidden. The same seed makes the same deck.
bool writeGenerated(const QString &fodp, int slides, int seed);

// Makes 40 generated decks of 20 to 40 slides in `folder` through `scratch`: even numbers
// PowerPoint, odd ones PDF with every slide. The slide count of each, by deck number; empty when
// LibreOffice could not make them.
std::vector<int> writeFortyDecks(const QString &folder, const QString &scratch);

// `pairs` copies of the PowerPoint deck and of the PDF deck ensure() makes, in `folder`; false
// when LibreOffice could not make them.
bool writeCopies(const QString &folder, int pairs);

} // namespace TestDecks
