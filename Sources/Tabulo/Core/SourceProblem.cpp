/*
 * Finds out why a folder can't be used by asking the file system, and words the answer for the
 * user. The checks run from existence to type to permissions, and the first that fails decides the
 * kind.
 */
#include "SourceProblem.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace SourceProblem {

Kind of(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    // EACCES means a folder on the way can't be passed through, so the target may well exist.
    if (::stat(native.constData(), &st) != 0)
        return errno == EACCES ? Kind::CannotRead : Kind::Missing;
    if (!S_ISDIR(st.st_mode))
        return Kind::NotAFolder;
    // Listing a folder needs read permission; reaching its entries needs execute permission.
    if (::access(native.constData(), R_OK | X_OK) != 0)
        return Kind::CannotRead;
    if (::access(native.constData(), W_OK) != 0)
        return Kind::CannotWrite;
    return Kind::Unknown;
}

QString title(const QString &folder)
{
    return QStringLiteral("Tabulo can't see your ") + folder + QStringLiteral(" folder");
}

QString reason(Kind kind, const QString &path)
{
    switch (kind) {
    case Kind::Missing:
        return path + QStringLiteral(" doesn't exist.");
    case Kind::NotAFolder:
        return path + QStringLiteral(" isn't a folder.");
    case Kind::CannotRead:
        return QStringLiteral("You don't have permission to open ") + path + QLatin1Char('.');
    case Kind::CannotWrite:
        return QStringLiteral("You don't have permission to change ") + path + QLatin1Char('.');
    case Kind::Unknown:
        break;
    }
    return path + QStringLiteral(" couldn't be opened.");
}

}
