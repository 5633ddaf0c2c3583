/*
 * Bounds what the XML of one deck may cost in memory, at several points. Parts charges the bytes
 * of each part it reads to a running total, Reader pulls tokens from the platform's parser through
 * a TokenBoundedBuffer, and TextBudget and bounded trim the text that is kept. Passing a limit
 * raises no error: reading ends early or text is shortened, and the caller learns of it from a
 * flag or from bounded's result.
 */
#include "XmlPart.h"

#include "ZipReader.h"

#include <cstring>

namespace XmlPart {

qint64 TokenBoundedBuffer::readData(char *data, qint64 maxSize)
{
    if (m_cut || m_position >= m_bytes.size())
        return -1; // the end
    const qint64 end = std::min<qint64>(m_bytes.size(), m_position + maxSize);
    const char *bytes = m_bytes.constData();
    qint64 at = m_position;
    for (; at < end && !m_cut; ++at) {
        // m_run outlives the call, so a run split over two reads still counts as one. Exactly
        // `maximumToken` bytes pass; the next byte cuts.
        if (bytes[at] == '<' || bytes[at] == '>')
            m_run = 0;
        else if (++m_run > maximumToken)
            m_cut = true;
    }
    if (m_cut)
        --at; // the byte that passed the limit is not given
    const qint64 n = at - m_position;
    std::memcpy(data, bytes + m_position, size_t(n));
    m_position = at;
    if (m_cut)
        m_position = m_bytes.size();
    return n;
}

Reader::Reader(const QByteArray &bytes) : m_buffer(bytes) // shared, not copied
{
    // The buffer must be open before the parser reads from it. It is declared before m_xml, so it
    // also outlives the parser.
    m_buffer.open(QIODevice::ReadOnly);
    m_xml.setDevice(&m_buffer);
    m_xml.setNamespaceProcessing(false);
}

QXmlStreamReader::TokenType Reader::next()
{
    // m_ended latches: after a stop for depth the parser itself could go on, and this keeps later
    // calls at NoToken.
    if (m_ended || m_xml.atEnd()) {
        m_ended = true;
        return QXmlStreamReader::NoToken;
    }
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
        if (++m_depth > maximumDepth) {
            m_tooDeep = true;
            m_ended = true;
            return QXmlStreamReader::NoToken;
        }
    } else if (token == QXmlStreamReader::EndElement) {
        --m_depth;
    } else if (token == QXmlStreamReader::Invalid) {
        m_ended = true;
        return QXmlStreamReader::NoToken;
    }
    return token;
}

void Reader::skipCurrentElement()
{
    // Call this right after a StartElement. If that element is at depth 3, its children move
    // between 4 and 3, and its own end brings 2, which stops the loop.
    const qint64 level = m_depth;
    while (m_depth >= level) {
        if (next() == QXmlStreamReader::NoToken)
            return;
    }
}

std::optional<QByteArray> Parts::bytes(const QString &name)
{
    const auto entry = m_zip.entries().constFind(name);
    if (entry == m_zip.entries().cend())
        return std::nullopt;
    // The declared size is checked before any inflating; the total then grows by the bytes that
    // came back, so a failed read costs nothing.
    if (m_inflated + entry->size > maximumDeckInflated) {
        m_overBudget = true;
        return std::nullopt;
    }
    ZipReader::Read read = m_zip.read(name);
    if (!read.bytes)
        return std::nullopt;
    m_inflated += read.bytes->size();
    return std::move(read.bytes);
}

std::optional<QByteArray> Parts::text(const QString &name)
{
    std::optional<QByteArray> read = bytes(name);
    if (!read || !read->isValidUtf8())
        return std::nullopt;
    return read;
}

void TextBudget::append(QString &into, QStringView text)
{
    if (text.size() <= m_left) {
        into += text;
        m_left -= text.size();
        return;
    }
    // With one unit left and a text that begins with a surrogate pair, `fits` drops from 1 to 0
    // and nothing is appended.
    qsizetype fits = m_left;
    // Never half a surrogate pair.
    if (fits > 0 && text[fits - 1].isHighSurrogate())
        --fits;
    into += text.first(fits);
    m_left = 0;
    m_dropped = true;
}

bool TextBudget::take(qsizetype size)
{
    if (size > m_left) {
        m_dropped = true;
        return false;
    }
    m_left -= size;
    return true;
}

bool bounded(std::vector<SlideRecord> &slides)
{
    qsizetype deckLeft = maximumDeckText;
    bool cut = false;
    for (SlideRecord &slide : slides) {
        const qsizetype allowed = std::min(maximumSlideText, deckLeft);
        TextBudget budget(allowed);
        // With 10,000 units left, a title of 6,000 is kept whole and a body of 5,000 is cut to
        // 4,000; any notes and picture text then come out empty.
        for (QString *text : {&slide.title, &slide.body, &slide.notes, &slide.imageText}) {
            if (budget.take(text->size()))
                continue;
            QString kept;
            budget.append(kept, *text);
            *text = std::move(kept);
        }
        deckLeft -= allowed - budget.left();
        cut = cut || budget.exhausted();
    }
    return cut;
}

} // namespace XmlPart
