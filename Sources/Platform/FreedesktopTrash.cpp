/*
 * Moves items to the Trash through Qt and, once an item has been taken out again, deletes the
 * record it left behind. The second step takes the item's path inside the Trash and unlinks the
 * record only after checking that the item is gone and that the folders around it are laid out as
 * this user's Trash.
 */
#include "FreedesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The home trash, "<top>/.Trash-<uid>" or "<top>/.Trash/<uid>": only there is an info file the
// Trash's own.
bool isTrashFolder(const QString &path)
{
    const QString uid = QString::number(::getuid());
    const QString home = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                         + QStringLiteral("/Trash"));
    const QFileInfo folder(path);
    return QDir::cleanPath(path) == home || folder.fileName() == QStringLiteral(".Trash-") + uid
        || (folder.fileName() == uid && QFileInfo(folder.absolutePath()).fileName() == QLatin1String(".Trash"));
}
}

std::optional<QString> FreedesktopTrash::moveToTrash(const QString &path)
{
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return std::nullopt;
    // Qt can succeed without saying where the item went; the original path is returned then.
    return inTrash.isEmpty() ? path : inTrash;
}

bool FreedesktopTrash::forgetRestored(const QString &pathInTrash)
{
    const QFileInfo item(pathInTrash);
    struct stat st {};
    // lstat does not follow links, so a trashed symbolic link whose target is missing still counts
    // as present.
    if (::lstat(QFile::encodeName(item.absoluteFilePath()).constData(), &st) == 0)
        return false; // still in the Trash: its record must stay
    // "<trash>/files/<name>" is described by "<trash>/info/<name>.trashinfo".
    const QDir files = item.absoluteDir();
    if (files.dirName() != QLatin1String("files"))
        return false;
    QDir trash = files;
    if (!trash.cdUp() || !isTrashFolder(trash.absolutePath()))
        return false;
    const QString info = trash.absoluteFilePath(QStringLiteral("info/") + item.fileName() + QStringLiteral(".trashinfo"));
    return ::unlink(QFile::encodeName(info).constData()) == 0;
}
