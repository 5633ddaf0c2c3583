/*
 * Reads zipped XML within fixed limits. Parts fetches entries and counts their inflated bytes over
 * the whole deck, Reader walks the elements down to a maximum depth, and TextBudget caps the text
 * gathered. Reaching a limit sets a flag instead of throwing.
 */
#include "XmlPart.h"

#include "ZipReader.h"

namespace XmlPart {

Reader::Reader(const QByteArray &bytes)
{
    m_buffer.setData(bytes); // shared, not copied
    m_buffer.open(QIODevice::ReadOnly);
    m_xml.setDevice(&m_buffer);
    m_xml.setNamespaceProcessing(false);
}

QXmlStreamReader::TokenType Reader::next()
{
    // The end is final: after an error or too deep an element, each further call gives NoToken.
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
    // Expects the reader to be just past a start tag. From depth 3, a child goes to 4 and back to
    // 3; the element's own end tag gives 2 and stops the loop.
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
    // The declared size is tested before anything is inflated; afterwards the real size is
    // counted, again for a repeated read.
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
    // With 5 units left and a high surrogate as the fifth, 4 are added.
    qsizetype fits = m_left;
    // Never half a surrogate pair.
    if (fits > 0 && text[fits - 1].isHighSurrogate())
        --fits;
    into += text.first(fits);
    m_left = 0;
    m_dropped = true;
}

// All or nothing: a refusal leaves the budget unchanged, so a smaller size may still fit.
bool TextBudget::take(qsizetype size)
{
    if (size > m_left) {
        m_dropped = true;
        return false;
    }
    m_left -= size;
    return true;
}

} // namespace XmlPart
