/*
 * Turns the record of a clean into compact JSON and back, and decides which paths an undo or a
 * recovery may touch. Paths are written by fileUrl and read by pathOfFileUrl, which keep the raw
 * bytes as percent escapes. Reading is all or nothing: one bad move, folder, identity or source
 * makes fromJson return nothing, not a shortened record. A well-formed record can still name
 * places outside the cleaned folder, so undo asks RecordBounds about each path before acting on
 * it.
 */
#include "CleanRecord.h"

#include "FileMover.h"
#include "PathBytes.h"
#include "Trash.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/stat.h>

namespace {
// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr qint64 referenceEpoch = 978307200;

// Identity numbers can pass 2^53, so they are kept as decimal text.
QString decimal(quint64 n)
{
    return QString::number(n);
}

// Accepts decimal text only: toString() gives an empty string for a JSON number, which then fails
// to parse.
std::optional<quint64> unsignedOf(const QJsonValue &v)
{
    bool ok = false;
    const quint64 n = v.toString().toULongLong(&ok);
    return ok ? std::optional<quint64>(n) : std::nullopt;
}

std::optional<qint64> signedOf(const QJsonValue &v)
{
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
}

std::optional<FileIdentity> FileIdentity::of(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020.
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

QJsonObject FileIdentity::toJson() const
{
    return QJsonObject{{QLatin1String("device"), decimal(device)},
                       {QLatin1String("inode"), decimal(inode)},
                       {QLatin1String("size"), QString::number(size)},
                       {QLatin1String("modified"), QString::number(modifiedNs)}};
}

// A value that is not an object reads as an empty one, so its members are missing and the result
// is nothing. A partial identity is refused too.
std::optional<FileIdentity> FileIdentity::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const auto device = unsignedOf(o.value(QLatin1String("device")));
    const auto inode = unsignedOf(o.value(QLatin1String("inode")));
    const auto size = signedOf(o.value(QLatin1String("size")));
    const auto modified = signedOf(o.value(QLatin1String("modified")));
    if (!device || !inode || !size || !modified)
        return std::nullopt;
    return FileIdentity{*device, *inode, *size, *modified};
}

double CleanRecord::referenceSeconds(const QDateTime &date)
{
    // Subtracts in whole milliseconds before dividing, so 978307201500 ms since the Unix epoch
    // gives 1.5.
    return double(date.toMSecsSinceEpoch() - referenceEpoch * 1000) / 1000.0;
}

QDateTime CleanRecord::fromReferenceSeconds(double seconds)
{
    // Rounded, not cut off, because most millisecond fractions are inexact in a double and could
    // otherwise come back one millisecond early.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)) + referenceEpoch * 1000, Qt::UTC);
}

QString CleanRecord::fileUrl(const QByteArray &path, bool folder)
{
    // The escaping works byte by byte and spares "/", so a byte 0xFF that is not valid UTF-8
    // becomes "%FF" and the result is plain ASCII.
    QByteArray encoded = path.toPercentEncoding("/");
    if (folder && !encoded.endsWith('/'))
        encoded += '/';
    return QStringLiteral("file://") + QString::fromLatin1(encoded);
}

std::optional<QByteArray> CleanRecord::pathOfFileUrl(const QJsonValue &url)
{
    if (!url.isString())
        return std::nullopt;
    const QString text = url.toString();
    if (!text.startsWith(QLatin1String("file:///")))
        return std::nullopt;
    QByteArray path = QByteArray::fromPercentEncoding(text.mid(7).toUtf8());
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    // An escaped "%00" would end the path early in C calls, which would then act on a shorter path
    // than the one checked.
    if (path.contains('\0'))
        return std::nullopt;
    return path;
}

QByteArray CleanRecord::toJson() const
{
    QJsonArray moveArray;
    for (const CleanMove &move : moves) {
        QJsonObject m{{QLatin1String("from"), fileUrl(move.from)}, {QLatin1String("to"), fileUrl(move.to)}};
        if (move.identity)
            m.insert(QLatin1String("identity"), move.identity->toJson());
        moveArray.append(m);
    }
    QJsonArray folderArray;
    for (const QByteArray &folder : createdFolders)
        folderArray.append(fileUrl(folder, true));
    QJsonObject o{{QLatin1String("date"), referenceSeconds(date)},
                  {QLatin1String("moves"), moveArray},
                  {QLatin1String("createdFolders"), folderArray}};
    if (source)
        o.insert(QLatin1String("source"), fileUrl(*source, true));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<CleanRecord> CleanRecord::fromJson(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue date = o.value(QLatin1String("date"));
    const QJsonValue moves = o.value(QLatin1String("moves"));
    const QJsonValue folders = o.value(QLatin1String("createdFolders"));
    if (!date.isDouble() || !moves.isArray() || !folders.isArray())
        return std::nullopt;

    CleanRecord record;
    record.date = fromReferenceSeconds(date.toDouble());
    for (const QJsonValue &value : moves.toArray()) {
        const QJsonObject m = value.toObject();
        const auto from = pathOfFileUrl(m.value(QLatin1String("from")));
        const auto to = pathOfFileUrl(m.value(QLatin1String("to")));
        if (!from || !to)
            return std::nullopt;
        std::optional<FileIdentity> identity;
        // Missing or null means no identity, but a damaged one rejects the record: undo skips its
        // same-file test for a move without identity.
        if (const QJsonValue id = m.value(QLatin1String("identity")); !id.isUndefined() && !id.isNull()) {
            identity = FileIdentity::fromJson(id);
            if (!identity)
                return std::nullopt;
        }
        record.moves.append({*from, *to, identity});
    }
    for (const QJsonValue &value : folders.toArray()) {
        const auto folder = pathOfFileUrl(value);
        if (!folder)
            return std::nullopt;
        record.createdFolders.append(*folder);
    }
    if (const QJsonValue source = o.value(QLatin1String("source")); !source.isUndefined() && !source.isNull()) {
        record.source = pathOfFileUrl(source);
        if (!record.source)
            return std::nullopt;
    }
    return record;
}

namespace {
using PathBytes::sameOrInside;

// Inside by name, and the folder holding the path, where it exists, inside once links are followed.
bool insideOnDisk(const QByteArray &path, const QByteArray &root)
{
    if (root.isEmpty() || !FileMover::isInside(path, root))
        return false;
    // Only the holding folder is resolved, since the item may itself be a link. With "/d/link"
    // leading to "/e", "/d/link/a" has the holder "/e" and is refused for the root "/d".
    const auto holder = PathBytes::resolved(FileMover::folderOf(*FileMover::normalized(path)));
    const auto resolvedRoot = PathBytes::resolved(root);
    if (!holder || !resolvedRoot)
        return true; // nothing there to lead elsewhere
    // An item directly in the root has the root itself as holder, so equality must pass.
    return sameOrInside(*holder, *resolvedRoot);
}
}

bool RecordBounds::allowsOriginal(const QByteArray &from) const
{
    return insideOnDisk(from, source);
}

bool RecordBounds::allowsPlaced(const QByteArray &to) const
{
    if (insideOnDisk(to, source))
        return true;
    // Without a Trash, places there are not accepted.
    if (trash && trash->holds(QFile::decodeName(to)))
        return true;
    return std::any_of(destinations.begin(), destinations.end(),
                       [&](const QByteArray &folder) { return insideOnDisk(to, folder); });
}

bool RecordBounds::allowsFolder(const QByteArray &folder) const
{
    if (allowsTrashingFolder(folder))
        return true;
    // Accepts parents by name: with home "/home/ann" and destination "/home/ann/x/y", the folder
    // "/home/ann/x" passes.
    return FileMover::isInside(folder, home)
        && std::any_of(destinations.begin(), destinations.end(),
                       [&](const QByteArray &destination) { return FileMover::isInside(destination, folder); });
}

bool RecordBounds::allowsTrashingFolder(const QByteArray &folder) const
{
    if (FileMover::isInside(folder, source))
        return true;
    return std::any_of(destinations.begin(), destinations.end(), [&](const QByteArray &destination) {
        // Both sides are normalized, so "/a/../b" matches "/b". A destination that is or holds the
        // source is refused, as trashing it would take the cleaned folder along.
        return FileMover::normalized(destination) == FileMover::normalized(folder) && !sameOrInside(source, folder);
    });
}
