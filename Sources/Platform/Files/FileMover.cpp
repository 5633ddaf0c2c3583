/*
 * Moves files without replacing what is already at the target. A move is first tried as a rename;
 * only when source and target are on different file systems is the file copied under a hidden
 * name, compared with its source, renamed into place and its original removed. The path helpers
 * work on the text alone, while exists and uniqueDestination look at the disk. Their answer can be
 * out of date at once, so the final rename decides whether a name is free. Paths are raw bytes, so
 * names that are not valid text survive.
 */
#include "FileMover.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t chunk = 1 << 20;

// Owns a descriptor and closes it on every way out of a function. Copying is ruled out because two
// owners would close the same number twice, perhaps after it was given to another file.
struct Fd
{
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

// A write may take only part of the data, so it goes on from where the last one stopped. A write
// of 0 bytes counts as failure, or the loop might never end.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Fewer bytes than asked for means the end of the file, never just a short read. The comparison in
// copyAcross relies on this to keep its two files in step.
ssize_t readFull(int fd, char *data, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

bool sameStamp(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Renames without replacing: 0, or the errno.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return error;
    // The file system cannot rename without replacing; a hard link cannot replace either.
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    // Folders cannot be hard-linked, so the rename's own error is passed on.
    if (S_ISDIR(st.st_mode))
        return error;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    // For a moment the file has both names. If the old one cannot be removed, the new one is taken
    // away again, leaving the file where it was.
    if (::unlink(from.constData()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.constData());
        return unlinkError;
    }
    return 0;
}
}

bool FileMover::exists(const QByteArray &path)
{
    // lstat looks at a link itself, so a link whose target is gone still counts as taking the
    // name.
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// Worked out from the text alone, without following links: /a/./b/../c/ becomes /a/c. A .. at the
// root is dropped, and a relative path gives nothing.
std::optional<QByteArray> FileMover::normalized(const QByteArray &path)
{
    if (!path.startsWith('/'))
        return std::nullopt;
    QList<QByteArray> parts;
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return '/' + parts.join('/');
}

bool FileMover::isInside(const QByteArray &path, const QByteArray &folder)
{
    const auto inner = normalized(path);
    const auto outer = normalized(folder);
    if (!inner || !outer)
        return false;
    // The root already ends in the slash that the test below looks for after the folder's name.
    if (*outer == "/")
        return *inner != "/";
    // The slash check keeps /a/bc from counting as inside /a/b. A folder is not inside itself.
    return inner->size() > outer->size() + 1 && inner->startsWith(*outer) && inner->at(outer->size()) == '/';
}

QByteArray FileMover::fileName(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QByteArray FileMover::folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray FileMover::extension(const QByteArray &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    // A dot in first place marks a hidden file, so .profile has no extension; a.tar.gz has gz.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

QByteArray FileMover::baseName(const QByteArray &name)
{
    const QByteArray ext = extension(name);
    // A name ending in a dot has an empty extension and is kept whole, dot included.
    return ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
}

QByteArray FileMover::partialCopyPrefix(const QByteArray &to)
{
    // In the target's own folder, so the last rename stays on one file system. Cutting the name to
    // 200 bytes leaves room for the additions: with the dot, the 8-byte suffix and up to 13 random
    // digits it comes to at most 222, below the usual limit of 255.
    return folderOf(to) + "/." + fileName(to).left(200) + ".quillo-";
}

QByteArray FileMover::uniqueDestination(const QByteArray &name, const QByteArray &folder, const QByteArray &separator)
{
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    QByteArray candidate = prefix + name;
    if (!exists(candidate))
        return candidate;
    const QByteArray base = baseName(name);
    const QByteArray ext = extension(name);
    // Counting starts at 2, the plain name being the first: with - as separator, photo.jpg is
    // followed by photo-2.jpg, then photo-3.jpg.
    for (quint64 n = 2;; ++n) {
        candidate = prefix + base + separator + QByteArray::number(n);
        if (!ext.isEmpty())
            candidate += '.' + ext;
        if (!exists(candidate))
            return candidate;
    }
}

std::optional<QByteArray> FileMover::moveToFreeName(const QByteArray &from, const QByteArray &folder,
                                                    const QByteArray &name, const QByteArray &separator)
{
    // Someone else may take the free name first; the move then says so and the next one is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray target = uniqueDestination(name, folder, separator);
        switch (move(from, target)) {
        case Outcome::Moved:
            return target;
        case Outcome::Failed:
            return std::nullopt;
        case Outcome::TargetExists:
            break;
        }
    }
    return std::nullopt;
}

FileMover::Outcome FileMover::move(const QByteArray &from, const QByteArray &to, int *error)
{
    int failure = renameNoReplace(from, to);
    Outcome outcome = Outcome::Failed;
    if (failure == 0)
        outcome = Outcome::Moved;
    else if (failure == EEXIST)
        outcome = Outcome::TargetExists;
    else if (failure == EXDEV)
        outcome = copyAcross(from, to, failure);
    // A taken target is an outcome of its own and reports 0; only Failed carries an errno.
    if (error)
        *error = outcome == Outcome::Failed ? failure : 0;
    return outcome;
}

FileMover::Outcome FileMover::copyAcross(const QByteArray &from, const QByteArray &to, int &error)
{
    error = 0;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe, and O_NOFOLLOW
    // makes it fail on a link. The type can then be checked on the open file itself.
    Fd source(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat before {};
    if (source.fd < 0 || ::fstat(source.fd, &before) != 0) {
        error = errno;
        return Outcome::Failed;
    }
    if (!S_ISREG(before.st_mode)) {
        error = EXDEV; // only regular files are copied; a pipe or device stays put
        return Outcome::Failed;
    }
    // Spares copying a large file in vain. The name can still be taken during the copy, which the
    // rename at the end notices.
    if (exists(to))
        return Outcome::TargetExists;

    // A hidden name beside the target: a copy cut short is never mistaken for the file.
    const QByteArray partial = partialCopyPrefix(to) + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    // O_EXCL refuses a name that already exists, so the copy never writes into another file.
    Fd copy(::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, before.st_mode & 07777));
    if (copy.fd < 0) {
        error = errno;
        return Outcome::Failed;
    }
    const auto giveUp = [&] {
        // Read before the unlink, which may set errno itself.
        error = errno ? errno : EIO;
        ::unlink(partial.constData());
        return Outcome::Failed;
    };

    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = readFull(source.fd, buffer.data(), chunk);
        if (n < 0)
            return giveUp();
        if (n == 0)
            break;
        if (!writeAll(copy.fd, buffer.constData(), size_t(n)))
            return giveUp();
    }
    // Set once the writing is done, since each write would move the modification time on again.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (::fsync(copy.fd) != 0 || ::futimens(copy.fd, times) != 0)
        return giveUp();

    // Read both back and compare before anything is removed.
    Fd check(::open(partial.constData(), O_RDONLY | O_CLOEXEC));
    if (check.fd < 0 || ::lseek(source.fd, 0, SEEK_SET) != 0)
        return giveUp();
    QByteArray other(chunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t a = readFull(source.fd, buffer.data(), chunk);
        const ssize_t b = readFull(check.fd, other.data(), chunk);
        // Unequal lengths fail before memcmp runs, which also covers a failed read of the copy, as
        // a is not negative by then.
        if (a < 0 || a != b || std::memcmp(buffer.constData(), other.constData(), size_t(a)) != 0)
            return giveUp();
        if (a == 0)
            break;
    }
    struct stat after {};
    if (::fstat(source.fd, &after) != 0 || !sameStamp(before, after))
        return giveUp(); // changed while it was copied

    // Renamed without replacing, so a file that took the name during the copy is left alone and
    // the caller hears TargetExists.
    const int placed = renameNoReplace(partial, to);
    if (placed != 0) {
        ::unlink(partial.constData());
        error = placed;
        return placed == EEXIST ? Outcome::TargetExists : Outcome::Failed;
    }
    // The copy is in place; the original goes only if it is still the file that was copied.
    struct stat now {};
    // This looks at the path, not the open file, so another file put under the same name shows by
    // its inode and is not deleted.
    if (::lstat(from.constData(), &now) != 0 || !sameStamp(before, now) || ::unlink(from.constData()) != 0) {
        error = errno ? errno : EBUSY;
        ::unlink(to.constData());
        return Outcome::Failed;
    }
    return Outcome::Moved;
}
