#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// The PowerPoint package reader's ZIP layer: the central directory is read once, and each entry
// asked for is copied and, when deflated, inflated in chunks. A deck file is read with pread and
// never mapped, so a file that shrinks while it is read is a short read (corrupt), not a crash.
// Sizes, offsets and the record count are the classic 32- and 16-bit fields; ZIP64 records are
// not read. CRCs are not checked. Immutable once made: any number of threads may read entries.
class ZipReader
{
public:
    enum class Error { notAZip, corrupt, unsupported };

    struct Entry
    {
        QString name;
        quint16 method = 0; // 0 stored, 8 deflated
        qint64 compressedSize = 0;
        qint64 size = 0;    // uncompressed
        qint64 localHeaderOffset = 0;

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The outcome of making a reader.
    struct Opened;
    // The outcome of reading one entry: its bytes, or absent (no entry of that name), or an error.
    struct Read
    {
        std::optional<QByteArray> bytes;
        std::optional<Error> error;
        bool ok() const { return !error; }
    };

    // No entry declaring a larger size is inflated or copied: a deck part is far smaller.
    static constexpr qint64 maximumEntrySize = 256LL * 1024 * 1024;
    // DEFLATE cannot expand more than about 1,032 times; a larger declared ratio is a lie.
    static constexpr qint64 maximumRatio = 1032;

    static Opened fromBytes(QByteArray bytes);
    static Opened open(const QString &path);

    const QHash<QString, Entry> &entries() const { return m_entries; }
    qint64 archiveSize() const;
    // Looks the name up exactly, case included.
    Read read(const QString &name) const;

    class Source;

private:
    explicit ZipReader(std::shared_ptr<const Source> source) : m_source(std::move(source)) {}
    std::optional<Error> readDirectory();
    Read inflate(qint64 start, qint64 compressedSize, qint64 size) const;

    std::shared_ptr<const Source> m_source;
    QHash<QString, Entry> m_entries;
};

struct ZipReader::Opened
{
    std::optional<ZipReader> reader;
    Error error = Error::notAZip; // when there is no reader
};
