#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>

#include <zlib.h>

#include <cstdlib>
#include <optional>
#include <vector>

// Writes ZIP archives for tests, honest or not: each entry may lie about its sizes, method or
// offset, so the reader's checks can be reached one by one.
struct TestZipEntry
{
    QString name;
    QByteArray data; // uncompressed
    quint16 method = 8;
    std::optional<quint32> declaredSize;           // in the central directory
    std::optional<quint32> declaredCompressedSize; // in the central directory
    std::optional<quint32> declaredOffset;         // of the local header
    QByteArray localExtra;                         // extra field of the local header only
};

// The address space the process holds now: mappings of earlier tests' threads (stacks, malloc
// arenas of 64 MiB each) stay in a forked child, so a limit is set on top of it.
inline rlim_t addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').front().toULongLong()) << 10;
    }
    return 0;
}

// Runs `work` in the forked child of a death test with at most `extra` bytes of address space
// more than it holds now, and ends the child with 0 when `work` gives true.
template<typename Work>
[[noreturn]] void runWithinAddressSpace(rlim_t extra, Work work)
{
    const rlim_t size = addressSpaceInUse() + extra;
    const rlimit limit{size, size};
    setrlimit(RLIMIT_AS, &limit);
    std::_Exit(work() ? 0 : 1);
}

inline QByteArray rawDeflate(const QByteArray &data, int level = 6)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

class TestZip
{
public:
    static QByteArray write(const std::vector<TestZipEntry> &entries, const QByteArray &comment = {},
                            std::optional<quint16> declaredTotal = std::nullopt)
    {
        QByteArray out;
        QByteArray directory;
        for (const TestZipEntry &entry : entries) {
            const QByteArray name = entry.name.toUtf8();
            const QByteArray stored = entry.method == 8 ? rawDeflate(entry.data) : entry.data;
            const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size())));
            const quint32 offset = quint32(out.size());
            out += le32(0x04034b50) + le16(20) + le16(0) + le16(entry.method) + le16(0) + le16(0) + le32(crc)
                + le32(quint32(stored.size())) + le32(quint32(entry.data.size())) + le16(quint16(name.size()))
                + le16(quint16(entry.localExtra.size())) + name + entry.localExtra + stored;
            directory += le32(0x02014b50) + le16(20) + le16(20) + le16(0) + le16(entry.method) + le16(0) + le16(0)
                + le32(crc) + le32(entry.declaredCompressedSize.value_or(quint32(stored.size())))
                + le32(entry.declaredSize.value_or(quint32(entry.data.size()))) + le16(quint16(name.size())) + le16(0)
                + le16(0) + le16(0) + le16(0) + le32(0) + le32(entry.declaredOffset.value_or(offset)) + name;
        }
        const quint32 directoryOffset = quint32(out.size());
        out += directory;
        const quint16 total = declaredTotal.value_or(quint16(entries.size()));
        out += le32(0x06054b50) + le16(0) + le16(0) + le16(total) + le16(total) + le32(quint32(directory.size()))
            + le32(directoryOffset) + le16(quint16(comment.size())) + comment;
        return out;
    }

    static QByteArray le16(quint16 v)
    {
        const char b[2] = {char(v & 0xff), char(v >> 8)};
        return QByteArray(b, 2);
    }
    static QByteArray le32(quint32 v) { return le16(quint16(v & 0xffff)) + le16(quint16(v >> 16)); }
};
