/*
 * Wraps statx and the extended attribute calls of Linux, turning a failed read into an empty
 * optional. The statx queries share one helper that asks for the fields they need; where the file
 * system may lack a birth time, the returned mask decides whether that field is used. Nothing is
 * cached, so each call sees the file as it is then.
 */
#include "FileAttributes.h"

#include <QFile>
#include <QTimeZone>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {
std::optional<struct statx> statOf(const QString &path, unsigned mask)
{
    struct statx info {};
    const QByteArray native = QFile::encodeName(path);
    // The mask is a request only: the call can succeed without a birth time, so callers must test
    // stx_mask before using it.
    if (::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0)
        return std::nullopt;
    return info;
}

qint64 nanoseconds(const struct statx_timestamp &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
}

size_t qHash(const FileId &identity, size_t seed)
{
    return qHashMulti(seed, identity.device, identity.inode, identity.birthNanoseconds);
}

namespace FileAttributes {

std::optional<FileId> identity(const QString &path)
{
    const auto info = statOf(path, STATX_INO | STATX_BTIME);
    if (!info)
        return std::nullopt;
    FileId id;
    // Major number in the upper half, minor in the lower: major 8, minor 1 gives 0x800000001.
    id.device = (quint64(info->stx_dev_major) << 32) | info->stx_dev_minor;
    id.inode = info->stx_ino;
    // Inode numbers are used again after a file is deleted; the birth time tells the new file from
    // the old. Without one the field keeps its default.
    if (info->stx_mask & STATX_BTIME)
        id.birthNanoseconds = nanoseconds(info->stx_btime);
    return id;
}

std::optional<QDateTime> created(const QString &path)
{
    const auto info = statOf(path, STATX_BTIME | STATX_MTIME);
    if (!info)
        return std::nullopt;
    const qint64 ns = (info->stx_mask & STATX_BTIME) ? nanoseconds(info->stx_btime) : nanoseconds(info->stx_mtime);
    return QDateTime::fromMSecsSinceEpoch(ns / 1'000'000, Qt::UTC);
}

std::optional<qint64> regularFileSize(const QString &path)
{
    const auto info = statOf(path, STATX_TYPE | STATX_SIZE);
    if (!info || !S_ISREG(info->stx_mode))
        return std::nullopt;
    return qint64(info->stx_size);
}

std::optional<QByteArray> attribute(const QString &path, const QByteArray &name)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) { // the value may grow between the two calls
        const ssize_t size = ::lgetxattr(native.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t read = ::lgetxattr(native.constData(), name.constData(), value.data(), value.size());
        if (read >= 0) {
            // The value may also have shrunk since it was measured, so the unfilled tail is cut
            // off.
            value.truncate(read);
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

// Flags of 0 create the attribute or replace the one there. Unsupported is kept apart from Failed,
// so a caller can tell a file system without attributes from, say, missing permission.
Screenshots::MarkResult setAttribute(const QString &path, const QByteArray &name, const QByteArray &value)
{
    const QByteArray native = QFile::encodeName(path);
    if (::lsetxattr(native.constData(), name.constData(), value.constData(), value.size(), 0) == 0)
        return Screenshots::MarkResult::Marked;
    return errno == ENOTSUP ? Screenshots::MarkResult::Unsupported : Screenshots::MarkResult::Failed;
}

}
