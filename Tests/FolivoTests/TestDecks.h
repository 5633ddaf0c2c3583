#pragma once

#include <QString>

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

} // namespace TestDecks
