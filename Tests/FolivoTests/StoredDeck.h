#pragma once

#include "Models.h"

#include <QFile>
#include <QString>

#include <optional>

// What a running Folivo has stored of a deck, read from its store folder as the tests see it.
namespace StoredDeck {

// The record of the deck at `deck` (its path) in the store `store`, once a pass has stored it.
inline std::optional<DeckRecord> record(const QString &store, const QString &deck)
{
    QFile file(store + u'/' + DeckRecord::idFor(deck) + QStringLiteral("/deck.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DeckRecord::fromJsonBytes(file.readAll());
}

// Stored as the pass leaves it: with its pictures, or with why it has none. A deck LibreOffice
// converts is stored from its text first and again once converted.
inline bool settled(const std::optional<DeckRecord> &stored)
{
    return stored && (stored->quality == DeckQuality::full || stored->note.has_value());
}

} // namespace StoredDeck
