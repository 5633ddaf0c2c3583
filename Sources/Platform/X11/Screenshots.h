#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Who a file is, whatever its name: the device and inode it lives on and, where the file system
// keeps one, its birth time (so an inode number reused by a later file is not the same file).
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birthNanoseconds = 0; // 0 when the file system records no birth time

    friend bool operator==(const FileId &, const FileId &) = default;
};

size_t qHash(const FileId &identity, size_t seed = 0);

// The folders screenshot programs save to, and whether a file is a screenshot. The tools that act
// on new screenshots also mark the files they handled with an extended attribute that holds the
// file's earlier name, so a file is never taken twice, even by a later run.
class Screenshots
{
public:
    enum class MarkResult { Marked, Unsupported, Failed };

    virtual ~Screenshots() = default;

    // The folders to watch, in order of preference, whether they exist yet or not. Read once: a
    // later change of the programs' settings is not followed.
    virtual QStringList folders() const = 0;
    // Marked by us, named as a Linux screenshot program names its files, or a PNG whose
    // "Software" text says a screenshot program made it.
    virtual bool isScreenshot(const QString &path) const = 0;
    // When the file was made: its birth time, else its last modification; nothing when it cannot
    // be read.
    virtual std::optional<QDateTime> created(const QString &path) const = 0;
    virtual std::optional<FileId> identity(const QString &path) const = 0;

    // The earlier name kept in the marker, or nothing when the file carries none.
    virtual std::optional<QString> marker(const QString &path) const = 0;
    virtual MarkResult setMarker(const QString &path, const QString &previousName) = 0;
};
