/*
 * Finds the entries of a ZIP archive through its central directory and returns their contents.
 * fromBytes and open wrap the archive in a Source, and readDirectory fills m_entries through it
 * before the reader is given out; if that fails, the caller gets an error and no reader. read goes
 * from an entry to its local header and on to the data, which it copies or passes to inflate.
 * Reads name their offset and share no position, and nothing changes m_entries afterwards.
 */
#include "ZipReader.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Where the archive's bytes come from: memory, or a file read with pread.
class ZipReader::Source
{
public:
    virtual ~Source() = default;
    qint64 size() const { return m_size; }
    // Exactly `length` bytes at `offset` into `out`; false on a short or failed read.
    virtual bool readAt(qint64 offset, char *out, qint64 length) const = 0;

protected:
    qint64 m_size = 0;
};

namespace {

class MemorySource final : public ZipReader::Source
{
public:
    explicit MemorySource(QByteArray bytes) : m_bytes(std::move(bytes)) { m_size = m_bytes.size(); }
    bool readAt(qint64 offset, char *out, qint64 length) const override
    {
        // Comparing with `m_size - offset` instead of adding offset and length cannot overflow,
        // and it relies on the offset having been checked first.
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            return false;
        std::memcpy(out, m_bytes.constData() + offset, size_t(length));
        return true;
    }

private:
    QByteArray m_bytes;
};

// Owns the descriptor. It is closed when the last ZipReader sharing this source goes away, so
// copies of a reader stay usable.
class FileSource final : public ZipReader::Source
{
public:
    FileSource(int fd, qint64 size) : m_fd(fd) { m_size = size; }
    ~FileSource() override { ::close(m_fd); }
    bool readAt(qint64 offset, char *out, qint64 length) const override
    {
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            return false;
        while (length > 0) {
            // pread leaves the file position alone, which lets threads share the descriptor. It
            // may return less than asked, so the loop advances by what arrived.
            const ssize_t n = ::pread(m_fd, out, size_t(std::min<qint64>(length, 1 << 30)), off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false; // an error, or the file got shorter
            out += n;
            offset += n;
            length -= n;
        }
        return true;
    }

private:
    int m_fd;
};

quint16 u16(const char *p)
{
    // Little-endian: the bytes 0x34 0x12 give 0x1234. The cast to quint8 comes first because a
    // signed char of 0x80 or more would extend its sign into the upper bits.
    return quint16(quint8(p[0]) | quint16(quint8(p[1])) << 8);
}

quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 directorySignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
constexpr qint64 endRecordSize = 22;
constexpr qint64 longestComment = 65535;
// A central directory larger than this is not a deck's.
constexpr qint64 maximumDirectorySize = 64LL * 1024 * 1024;
constexpr qint64 chunkSize = 256 * 1024;

} // namespace

ZipReader::Opened ZipReader::fromBytes(QByteArray bytes)
{
    ZipReader reader(std::make_shared<MemorySource>(std::move(bytes)));
    if (const std::optional<Error> error = reader.readDirectory())
        return {std::nullopt, *error};
    return {std::move(reader), {}};
}

ZipReader::Opened ZipReader::open(const QString &path)
{
    // Without blocking: a pipe or device named like a deck would otherwise hold the reader forever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {std::nullopt, Error::corrupt};
    struct stat status {};
    // The check is made on the open descriptor, not the path, so the file tested is the file read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {std::nullopt, Error::corrupt};
    }
    // From here the source closes the descriptor, so the error return below must not.
    ZipReader reader(std::make_shared<FileSource>(fd, qint64(status.st_size)));
    if (const std::optional<Error> error = reader.readDirectory())
        return {std::nullopt, *error};
    return {std::move(reader), {}};
}

qint64 ZipReader::archiveSize() const
{
    return m_source->size();
}

std::optional<ZipReader::Error> ZipReader::readDirectory()
{
    const qint64 count = m_source->size();
    if (count < endRecordSize)
        return Error::notAZip;

    // The end record, found from the back within the longest comment it can declare.
    const qint64 tailStart = std::max<qint64>(0, count - (endRecordSize + longestComment));
    // At most 65,557 bytes; a shorter archive is read whole.
    QByteArray tail(count - tailStart, Qt::Uninitialized);
    if (!m_source->readAt(tailStart, tail.data(), tail.size()))
        return Error::corrupt;
    qint64 record = -1;
    // Starts at the last position where a whole end record fits and walks back, so the match
    // nearest the end of the file wins.
    for (qint64 p = tail.size() - endRecordSize; p >= 0; --p) {
        if (u32(tail.constData() + p) == endSignature) {
            record = p;
            break;
        }
    }
    if (record < 0)
        return Error::notAZip;
    const quint16 total = u16(tail.constData() + record + 10);
    const qint64 offset = u32(tail.constData() + record + 16);
    // An archive without entries is valid and gives a reader whose lookups find nothing.
    if (total == 0)
        return std::nullopt;
    if (offset >= count)
        return Error::corrupt;

    // The directory runs from its offset to the end at most.
    const qint64 directorySize = count - offset;
    if (directorySize > maximumDirectorySize)
        return Error::unsupported;
    QByteArray directory(directorySize, Qt::Uninitialized);
    if (!m_source->readAt(offset, directory.data(), directorySize))
        return Error::corrupt;
    const char *d = directory.constData();
    qint64 q = 0;
    for (int i = 0; i < total; ++i) {
        // The buffer also holds whatever follows the directory, so the signature is checked for
        // each record as well as the 46 bytes of its fixed part.
        if (q + 46 > directorySize || u32(d + q) != directorySignature)
            return Error::corrupt;
        Entry entry;
        entry.method = u16(d + q + 10);
        entry.compressedSize = u32(d + q + 20);
        entry.size = u32(d + q + 24);
        // The lengths of the name, the extra field and the comment, which follow the fixed part in
        // that order. A 19-byte name with neither of the others puts the next record 65 bytes on.
        const qint64 n = u16(d + q + 28);
        const qint64 m = u16(d + q + 30);
        const qint64 k = u16(d + q + 32);
        entry.localHeaderOffset = u32(d + q + 42);
        // Only the name is read here; a jump past the end through the other two lengths is caught
        // by the check on the next record.
        if (q + 46 + n > directorySize)
            return Error::corrupt;
        entry.name = QString::fromUtf8(d + q + 46, n);
        // When a name occurs twice, the later record replaces the earlier one.
        m_entries.insert(entry.name, entry);
        q += 46 + n + m + k;
    }
    return std::nullopt;
}

ZipReader::Read ZipReader::read(const QString &name) const
{
    const auto found = m_entries.constFind(name);
    // Neither bytes nor error is set for an unknown name, so ok() is true and callers have to look
    // at `bytes` too.
    if (found == m_entries.constEnd())
        return {};
    const Entry &entry = *found;
    const qint64 count = m_source->size();
    const qint64 o = entry.localHeaderOffset;
    char header[30];
    if (o + 30 > count || !m_source->readAt(o, header, 30) || u32(header) != localSignature)
        return {std::nullopt, Error::corrupt};
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the data's start comes from here. The sizes come from the directory, since a local header
    // may leave them zero.
    const qint64 start = o + 30 + u16(header + 26) + u16(header + 28);
    const qint64 end = start + entry.compressedSize;
    if (end > count)
        return {std::nullopt, Error::corrupt};

    switch (entry.method) {
    case 0: {
        if (entry.compressedSize > maximumEntrySize)
            return {std::nullopt, Error::unsupported};
        QByteArray bytes(entry.compressedSize, Qt::Uninitialized);
        if (!m_source->readAt(start, bytes.data(), bytes.size()))
            return {std::nullopt, Error::corrupt};
        return {std::move(bytes), std::nullopt};
    }
    case 8:
        return inflate(start, entry.compressedSize, entry.size);
    default:
        return {std::nullopt, Error::unsupported};
    }
}

ZipReader::Read ZipReader::inflate(qint64 start, qint64 compressedSize, qint64 size) const
{
    if (size == 0)
        return {QByteArray(), std::nullopt};
    if (size > maximumEntrySize)
        return {std::nullopt, Error::unsupported};
    // 100 compressed bytes may declare at most 103,200. A non-zero size with no compressed bytes
    // is refused here too, so the input buffer below is never empty.
    if (size > compressedSize * maximumRatio)
        return {std::nullopt, Error::corrupt};

    z_stream stream{};
    // Negative window bits select raw DEFLATE with a 32 KB window, because ZIP entries carry no
    // zlib header.
    if (inflateInit2(&stream, -15) != Z_OK)
        return {std::nullopt, Error::corrupt};
    // Releases zlib's state on every return below; it is made only after the initialisation
    // succeeded.
    struct End
    {
        z_stream &stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};

    // The output grows as the stream delivers, never to the declared size up front.
    QByteArray output;
    QByteArray input(std::min(compressedSize, chunkSize), Qt::Uninitialized);
    qint64 consumed = 0;
    qint64 produced = 0;
    while (produced < size) {
        // Refilled only once zlib has used up the chunk, because next_in points into this same
        // buffer.
        if (stream.avail_in == 0 && consumed < compressedSize) {
            const qint64 length = std::min(compressedSize - consumed, chunkSize);
            if (!m_source->readAt(start + consumed, input.data(), length))
                return {std::nullopt, Error::corrupt};
            consumed += length;
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(length);
        }
        // Deck XML inflates to a few times its compressed size: start there and double as needed.
        if (output.size() == produced)
            output.resize(std::min(size, std::max({produced * 2, chunkSize, compressedSize * 4})));
        // Set anew on each pass since resizing may move the buffer. For 102,400 compressed bytes
        // and a size of 1,048,576 the buffer grows to 409,600, then 819,200, then the full size.
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + produced);
        stream.avail_out = uInt(output.size() - produced);
        const uInt before = stream.avail_out;
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        produced += before - stream.avail_out;
        if (status == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only means that no progress was possible, which is harmless while there is
        // input left to load.
        if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_in == 0 && consumed < compressedSize))
            return {std::nullopt, Error::corrupt};
        if (status == Z_OK && before == stream.avail_out && stream.avail_in == 0 && consumed >= compressedSize)
            return {std::nullopt, Error::corrupt}; // the input ended inside the stream
    }
    // A stream that ends before the declared size is refused instead of being returned short.
    if (produced != size)
        return {std::nullopt, Error::corrupt};
    output.resize(size);
    return {std::move(output), std::nullopt};
}
