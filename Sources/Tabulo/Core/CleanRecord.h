#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

class Trash;

// Which file a path held at one moment: it is still "the same file" while device, inode, size and
// modification time all stay. Paths here are the file system's own bytes, so names that are not
// valid UTF-8 survive.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // since the Unix epoch

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;

    // Of the item itself, a symbolic link not followed; nothing when there is none.
    static std::optional<FileIdentity> of(const QByteArray &path);

    QJsonObject toJson() const;
    static std::optional<FileIdentity> fromJson(const QJsonValue &value);
};

// One item a clean moved: where it was, where it went (a rule folder or the Trash), and which file
// it was once there.
struct CleanMove
{
    QByteArray from;
    QByteArray to;
    std::optional<FileIdentity> identity; // absent in records that carry none

    friend bool operator==(const CleanMove &, const CleanMove &) = default;
};

// What one clean did, enough to undo it; kept as "last-clean.json". Dates are seconds since
// 2001-01-01 UTC, paths absolute file URLs ("file:///home/ann/Desktop/a%20b.png", a folder with a
// trailing "/").
struct CleanRecord
{
    QDateTime date;
    QList<CleanMove> moves;             // in the order done: trashed installers, then rule by rule
    QList<QByteArray> createdFolders;   // rule folders the clean made, in the order made
    std::optional<QByteArray> source;   // the folder that was cleaned

    friend bool operator==(const CleanRecord &, const CleanRecord &) = default;

    QByteArray toJson() const;
    // "date", "moves" and "createdFolders" are required, "source" optional, other members ignored.
    static std::optional<CleanRecord> fromJson(const QByteArray &json);

    static double referenceSeconds(const QDateTime &date);
    static QDateTime fromReferenceSeconds(double seconds);
    static QString fileUrl(const QByteArray &path, bool folder = false);
    static std::optional<QByteArray> pathOfFileUrl(const QJsonValue &url);
};

// Where an undo or a recovery may act, whatever its record or journal says (either may have been
// damaged or edited by hand): items go back only into the folder that was cleaned, and come only
// from inside it, from the folders the rules move files into (a custom one may lie elsewhere) or
// from the Trash. Paths are compared by whole components after resolving "..", and the folder that
// holds a path is resolved on disk too, so a link inside the folder cannot lead out of it.
struct RecordBounds
{
    QByteArray source;              // the folder that was cleaned
    QList<QByteArray> destinations; // the rules' folders now
    QByteArray home;                // the parents of a custom folder are undone only inside it
    const Trash *trash = nullptr;

    bool allowsOriginal(const QByteArray &from) const;
    bool allowsPlaced(const QByteArray &to) const;
    // A folder the record says the clean made: inside the folder that was cleaned, a rule's folder
    // or (inside the home folder) a parent of one.
    bool allowsFolder(const QByteArray &folder) const;
    // Whether a made folder that holds only hidden files may go to the Trash: not a mere parent.
    bool allowsTrashingFolder(const QByteArray &folder) const;
};
