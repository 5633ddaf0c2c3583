/*
 * Turns holds and drops into framed bytes for the keeper's pipe and back into messages. Reader
 * gathers bytes in whatever pieces they arrive, and next() cuts off one whole frame per call. A
 * frame that breaks the format ends the reading for good, as the start of the next one can no
 * longer be found.
 */
#include "KeeperProtocol.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace KeeperProtocol {

namespace {
constexpr qsizetype headerSize = 1 + 8;
// Writer and reader set the same stream version, so both agree on how strings and byte arrays are
// laid out.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

QByteArray framed(Message::Kind kind, const QByteArray &body)
{
    QByteArray out(headerSize, Qt::Uninitialized);
    out[0] = char(kind);
    // A body of 300 bytes gives the length bytes 00 00 00 00 00 00 01 2c and a frame of 309 bytes.
    qToBigEndian<quint64>(quint64(body.size()), out.data() + 1);
    return out + body;
}
}

QByteArray digest(const QByteArray &png)
{
    return QCryptographicHash::hash(png, QCryptographicHash::Sha256);
}

QByteArray hold(const PasteboardItem &saved, const QByteArray &png)
{
    return holdWithDigest(saved, digest(png));
}

QByteArray holdWithDigest(const PasteboardItem &saved, const QByteArray &pngDigest)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << quint32(saved.entries.size());
    for (const auto &[type, data] : saved.entries)
        out << type << data;
    out << pngDigest;
    return framed(Message::Kind::Hold, body);
}

QByteArray drop()
{
    return framed(Message::Kind::Drop, {});
}

void Reader::append(const QByteArray &bytes)
{
    if (!m_damaged)
        m_buffer += bytes;
}

std::optional<Message> Reader::next()
{
    if (m_damaged || m_buffer.size() < headerSize)
        return std::nullopt;
    const auto kind = Message::Kind(m_buffer[0]);
    const quint64 length = qFromBigEndian<quint64>(m_buffer.constData() + 1);
    // A length over 2^40 is damage at once, instead of a wait for a body that would fill the
    // memory.
    if ((kind != Message::Kind::Hold && kind != Message::Kind::Drop) || length > quint64(1) << 40) {
        m_damaged = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // With 200 bytes of a 309-byte frame here, 191 follow the header, fewer than the 300
    // announced, so the buffer is left as it is until more arrives.
    if (quint64(m_buffer.size() - headerSize) < length)
        return std::nullopt;
    const QByteArray body = m_buffer.mid(headerSize, qsizetype(length));
    m_buffer.remove(0, headerSize + qsizetype(length));

    Message message;
    message.kind = kind;
    if (kind == Message::Kind::Hold) {
        QDataStream in(body);
        in.setVersion(streamVersion);
        quint32 count = 0;
        in >> count;
        // The status check ends the loop at the first failed read, so a count larger than the body
        // can hold doesn't run to its end.
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString type;
            QByteArray data;
            in >> type >> data;
            message.saved.entries.append({type, data});
        }
        in >> message.ourDigest;
        if (in.status() != QDataStream::Ok || !in.atEnd()) {
            m_damaged = true;
            m_buffer.clear();
            return std::nullopt;
        }
    } else if (length != 0) {
        m_damaged = true;
        m_buffer.clear();
        return std::nullopt;
    }
    return message;
}

} // namespace KeeperProtocol
