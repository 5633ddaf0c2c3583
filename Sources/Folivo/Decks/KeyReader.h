#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The presenter notes of a Keynote deck (a ".key" package folder or file), read in process with
// libetonyek. The library reports no skip marks, so none are read.
namespace KeyReader {

struct Deck
{
    QStringList notes; // one per slide, in deck order
};

// Nothing when the library does not take the file for such a deck or cannot parse it.
std::optional<Deck> read(const QString &path);

} // namespace KeyReader
