/*
 * Answers where the user's files belong by asking QStandardPaths, afresh on each call.
 */
#include "Paths.h"

#include <QStandardPaths>

QString XdgPaths::configHome() const
{
    // The generic location has no application name appended, unlike AppConfigLocation.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString XdgPaths::dataHome() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString XdgPaths::userFolder(UserFolder folder) const
{
    switch (folder) {
    case UserFolder::Desktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case UserFolder::Documents:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case UserFolder::Downloads:
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    case UserFolder::Pictures:
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    case UserFolder::Home:
        // Home leaves the switch for the return below, which also catches a value outside the
        // enumerators.
        break;
    }
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}
