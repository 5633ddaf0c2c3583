/*
 * Reserves places in the home trash by creating the info record exclusively, and leaves the item's
 * move to the caller. A reservation ends either with the item at its place or with release(),
 * which removes the record. forgetRestored() does the same for an item taken back out, and both
 * first check that nothing is left at the item's path. Trash folders are recognised by path and
 * user id alone.
 */
#include "FreedesktopTrash.h"

#include "FileMover.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString homeTrash()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"));
}

// The home trash, "<top>/.Trash-<uid>" or "<top>/.Trash/<uid>": only there is an info file the
// Trash's own.
bool isTrashFolder(const QString &path, const QString &home = homeTrash())
{
    // For uid 1000, "/mnt/a/.Trash-1000" and "/mnt/a/.Trash/1000" match, while
    // "/mnt/a/.Trash/1001" does not.
    const QString uid = QString::number(::getuid());
    const QFileInfo folder(path);
    return QDir::cleanPath(path) == home || folder.fileName() == QStringLiteral(".Trash-") + uid
        || (folder.fileName() == uid && QFileInfo(folder.absolutePath()).fileName() == QLatin1String(".Trash"));
}
}

bool FreedesktopTrash::isInTrash(const QString &path, const QString &homeTrash)
{
    const QString home = QDir::cleanPath(homeTrash);
    // The walk starts at the parent, so a trash folder itself does not count as being in the
    // Trash.
    QString folder = QFileInfo(QDir::cleanPath(path)).absolutePath();
    while (!folder.isEmpty()) {
        if (isTrashFolder(folder, home))
            return true;
        const QString parent = QFileInfo(folder).absolutePath();
        // The root is its own parent; without this stop the loop would never end.
        if (parent == folder)
            break;
        folder = parent;
    }
    return false;
}

std::optional<QString> FreedesktopTrash::moveToTrash(const QString &path)
{
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return std::nullopt;
    // An empty path from Qt still counts as success, and the item's old path is returned.
    return inTrash.isEmpty() ? path : inTrash;
}

bool FreedesktopTrash::forgetRestored(const QString &pathInTrash)
{
    const QFileInfo item(pathInTrash);
    struct stat st {};
    // lstat does not follow links, so a trashed link whose target is missing still counts as
    // present.
    if (::lstat(QFile::encodeName(item.absoluteFilePath()).constData(), &st) == 0)
        return false; // still in the Trash: its record must stay
    // "<trash>/files/<name>" is described by "<trash>/info/<name>.trashinfo".
    const QDir files = item.absoluteDir();
    if (files.dirName() != QLatin1String("files"))
        return false;
    QDir trash = files;
    // Without this check, an "info" folder beside some unrelated folder named "files" could lose a
    // record.
    if (!trash.cdUp() || !isTrashFolder(trash.absolutePath()))
        return false;
    const QString info = trash.absoluteFilePath(QStringLiteral("info/") + item.fileName() + QStringLiteral(".trashinfo"));
    return ::unlink(QFile::encodeName(info).constData()) == 0;
}

std::optional<Trash::Place> FreedesktopTrash::reserve(const QString &path, const Announce &announce)
{
    const QString trash = homeTrash();
    const QByteArray files = QFile::encodeName(trash + QStringLiteral("/files"));
    const QByteArray info = QFile::encodeName(trash + QStringLiteral("/info"));
    // Results are not checked here: the folders usually exist already, and one that could not be
    // made shows up when the info file is opened. Mode 0700 keeps new ones to their owner.
    QDir().mkpath(trash);
    ::mkdir(files.constData(), 0700);
    ::mkdir(info.constData(), 0700);
    const QByteArray absolute = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Slashes stay as they are and other special bytes are encoded: "/home/a/my file" is written
    // as "/home/a/my%20file". Nineteen characters hold the date and time down to the second.
    const QByteArray record = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QFile::decodeName(absolute), "/")
        + "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toLatin1() + '\n';
    const QByteArray name = FileMover::fileName(absolute);
    const QByteArray base = FileMover::baseName(name);
    const QByteArray extension = FileMover::extension(name);
    for (int n = 1; n < 10000; ++n) {
        QByteArray candidate = name;
        if (n > 1) {
            // "report.pdf" is tried first, then "report 2.pdf", "report 3.pdf" and so on up to
            // 9999.
            candidate = base + ' ' + QByteArray::number(n);
            if (!extension.isEmpty())
                candidate += '.' + extension;
        }
        // An item can lie here without a record, so the files folder is looked at as well as the
        // info name.
        const QByteArray file = files + '/' + candidate;
        if (FileMover::exists(file))
            continue;
        // The info file is made first and exclusively: its name is the reservation.
        const QByteArray infoPath = info + '/' + candidate + ".trashinfo";
        if (announce && !announce(Place{QFile::decodeName(file), QFile::decodeName(infoPath)}))
            return std::nullopt;
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // A taken record name moves on to the next number; any other error ends the search.
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        bool ok = true;
        // A short write goes on from `done`, and an interrupted one is tried again. Zero bytes
        // written counts as failure, so the loop cannot spin.
        for (qsizetype done = 0; ok && done < record.size();) {
            const ssize_t written = ::write(fd, record.constData() + done, size_t(record.size() - done));
            ok = written > 0 || (written < 0 && errno == EINTR);
            done += std::max<ssize_t>(written, 0);
        }
        // The record is flushed before the place is handed out, so it reaches the disk ahead of
        // the item's move.
        ok = ok && ::fdatasync(fd) == 0;
        ::close(fd);
        // An item may have arrived under this name since the first look. The new record would then
        // describe the wrong item, so it is removed and the next number tried.
        if (!ok || FileMover::exists(file)) {
            ::unlink(infoPath.constData());
            if (!ok)
                return std::nullopt;
            continue;
        }
        return Place{QFile::decodeName(file), QFile::decodeName(infoPath)};
    }
    return std::nullopt;
}

void FreedesktopTrash::release(const Place &place)
{
    // Only the record that belongs to a place in this Trash, whatever `info` says.
    const QByteArray file = QFile::encodeName(place.file);
    if (!holds(place.file) || FileMover::exists(file))
        return;
    const QString info = homeTrash() + QStringLiteral("/info/") + QFile::decodeName(FileMover::fileName(file))
        + QStringLiteral(".trashinfo");
    ::unlink(QFile::encodeName(info).constData());
}

// Covers the home trash only, unlike isInTrash(), and the "files" folder itself is not held.
bool FreedesktopTrash::holds(const QString &path) const
{
    return FileMover::isInside(QFile::encodeName(path), QFile::encodeName(homeTrash() + QStringLiteral("/files")));
}
