/*
 * Turns a folder path into text for people and finds a place a file manager can open.
 * displayPath() works on the strings alone, while noAccessText() and nearestExisting() look at the
 * file system on each call.
 */
#include "ScreenshotFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace ScreenshotFolder {

QString displayPath(const QString &folder, const QString &home)
{
    // Cleaning drops a trailing slash, so "/home/ann/" still equals "/home/ann" and the length
    // used to cut the prefix is right.
    const QString cleanHome = QDir::cleanPath(home);
    if (cleanHome.isEmpty() || cleanHome == QLatin1String("/"))
        return folder;
    if (folder == cleanHome)
        return QStringLiteral("~");
    // Whole components only: with home "/home/ann", "/home/anna/Shots" stays as it is.
    if (folder.startsWith(cleanHome + u'/'))
        return u'~' + folder.mid(cleanHome.size());
    return folder;
}

QString noAccessText(const QString &folder, const QString &shown)
{
    const QString check = QStringLiteral("Check the folder and its permissions in your file manager, then try again.");
    if (folder.isEmpty())
        return QStringLiteral("No screenshot folder is known on this system. ") + check;
    struct stat st {};
    const int error = ::stat(QFile::encodeName(folder).constData(), &st) == 0 ? 0 : errno;
    QString why;
    // EACCES means a folder on the way cannot be searched, so it shares the permission text with a
    // directory that stat() could reach.
    if (error != 0 && error != EACCES)
        why = QStringLiteral("That folder doesn't exist yet.");
    else if (error == 0 && !S_ISDIR(st.st_mode))
        why = QStringLiteral("That name isn't a folder.");
    else
        why = QStringLiteral("You don't have permission to open it.");
    return QStringLiteral("Screenshots are saved to %1. %2 ").arg(shown, why) + check;
}

QString nearestExisting(const QString &folder)
{
    QString path = QFileInfo(folder).absolutePath();
    // The root ends the climb. If only "/home/ann" exists, "/home/ann/Pictures/Shots" gives
    // "/home/ann".
    while (!QFileInfo(path).isDir() && path != QLatin1String("/"))
        path = QFileInfo(path).absolutePath();
    return path;
}

}
