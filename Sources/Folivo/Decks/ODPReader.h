#pragma once

#include "Models.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class ZipReader;

// Reads LibreOffice's own decks itself: an OpenDocument presentation (".odp", a package whose
// "content.xml" holds the slides) or its flat form (".fodp", the whole document as one XML
// file). One record per slide in document order: the title placeholders' text as the title,
// the text of every other shape, table and list as the body, the notes page's text as the notes,
// and the hidden mark of the slide's page style. Page number, date, footer and header fields are
// left out. Text is kept to XmlPart's limits. Keeps no state; any thread.
namespace ODPReader {

struct Result
{
    std::vector<SlideRecord> slides;
    bool truncated = false; // text was left out to keep within the limits
};

// Nothing when the file cannot be read, is not such a document, or is nested too deep.
std::optional<Result> read(const QString &path);
std::optional<Result> read(const ZipReader &package);
// The slides of a document's content, flat or from a package; nothing when it nests too deep.
std::optional<Result> parseContent(const QByteArray &xml);

} // namespace ODPReader
