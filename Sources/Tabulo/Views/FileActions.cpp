#include "FileActions.h"

#include "FileManager.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

FileActions FileActions::desktop()
{
    return {&FileActions::revealInFileManager, &FileActions::openFolder, &FolderDialog::choose};
}

void FileActions::revealInFileManager(const QString &path)
{
    // Any file manager that implements the freedesktop interface selects the item in its folder;
    // without one, or when it refuses, the folder that holds the item opens.
    const QString folder = QFileInfo(path).absolutePath();
    if (!FileManager::showItems({path}, [folder] { openFolder(folder); }))
        openFolder(folder);
}

void FileActions::openFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
