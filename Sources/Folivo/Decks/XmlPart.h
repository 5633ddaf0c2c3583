#pragma once

#include "Models.h"

#include <QIODevice>
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

class ZipReader;

// What the deck readers share for reading the XML parts of a package: a reader that decodes a
// part as it goes and gives up on nesting no real document has, and the limits that keep what a
// hostile package makes of itself bounded whatever it declares.
namespace XmlPart {

// Elements nested deeper than this make the part unreadable: a slide holds a few dozen levels.
constexpr qint64 maximumDepth = 256;
// No text run or tag may be longer, in bytes: the platform's reader holds a whole one in memory
// (twice its size, decoded). The part is read as ending where one passes it.
constexpr qint64 maximumToken = 1024 * 1024;
// Text kept of one slide (title, body and notes together) and of one deck, in UTF-16 units.
constexpr qsizetype maximumSlideText = 64 * 1024;
constexpr qsizetype maximumDeckText = 4 * 1024 * 1024;
// Bytes inflated for one deck in all, whichever parts they come from and however often a part is
// named: one part may take the whole of it.
constexpr qint64 maximumDeckInflated = 256LL * 1024 * 1024;

// The bytes of a part as the reader reads them: they end early where a run of text or a tag
// (whatever lies between one angle bracket and the next) passes `maximumToken`.
class TokenBoundedBuffer final : public QIODevice
{
public:
    explicit TokenBoundedBuffer(const QByteArray &bytes) : m_bytes(bytes) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return (m_cut ? 0 : m_bytes.size() - m_position) + QIODevice::bytesAvailable();
    }
    bool cut() const { return m_cut; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
    qint64 m_run = 0;
    bool m_cut = false;
};

// A pull reader over one part's bytes, with names arriving qualified (namespace processing off)
// and entities as the platform's reader bounds them. The bytes are decoded a buffer at a time.
// Past `maximumDepth` it stops as if the document ended there, and tooDeep() says so; the reader
// keeps nothing per level beyond what the platform's reader keeps for the open elements. A text
// run or tag longer than `maximumToken` ends the part there, and cut() says so.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes);
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The next token; NoToken once the document ended, broke or nested too deep.
    QXmlStreamReader::TokenType next();
    // Reads past the end of the element just started, however deep it is.
    void skipCurrentElement();
    bool tooDeep() const { return m_tooDeep; }
    bool cut() const { return m_buffer.cut(); }
    // The elements open now, the current start element included.
    qint64 depth() const { return m_depth; }
    const QXmlStreamReader &xml() const { return m_xml; }

private:
    TokenBoundedBuffer m_buffer;
    QXmlStreamReader m_xml;
    qint64 m_depth = 0;
    bool m_tooDeep = false;
    bool m_ended = false;
};

// Reads the parts of one package under the deck's inflation budget. Not shared between threads.
class Parts
{
public:
    explicit Parts(const ZipReader &zip) : m_zip(zip) {}
    // The part's bytes when it is there, reads and is UTF-8; nothing otherwise. A part that would
    // take the deck past its budget is not inflated at all, and overBudget() turns true.
    std::optional<QByteArray> text(const QString &name);
    // Any bytes, under the same budget.
    std::optional<QByteArray> bytes(const QString &name);
    bool overBudget() const { return m_overBudget; }
    qint64 inflated() const { return m_inflated; }

private:
    const ZipReader &m_zip;
    qint64 m_inflated = 0;
    bool m_overBudget = false;
};

// Text collected under a budget of UTF-16 units: what would pass it is dropped and counted.
class TextBudget
{
public:
    explicit TextBudget(qsizetype limit) : m_left(limit) {}
    // Appends what the budget allows of `text` to `into`.
    void append(QString &into, QStringView text);
    // Takes `size` units of the budget for text kept elsewhere; false (and nothing taken) when
    // they do not fit.
    bool take(qsizetype size);
    qsizetype left() const { return m_left; }
    bool exhausted() const { return m_dropped; }

private:
    qsizetype m_left;
    bool m_dropped = false;
};

// Keeps at most `maximumSlideText` per slide (title, body, notes and picture text, in that order)
// and `maximumDeckText` per deck, dropping the rest; whether anything was dropped.
bool bounded(std::vector<SlideRecord> &slides);

} // namespace XmlPart
