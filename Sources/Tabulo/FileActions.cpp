/*
 * Desktop actions behind the std::function fields of FileActions: desktop() fills them with the
 * static functions below. Revealing an item falls back to openFolder, and choosing a folder runs
 * the dialog that folderDialog builds, so the dialog's setup can be examined without running it.
 */
#include "FileActions.h"

#include "FileManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

FileActions FileActions::desktop()
{
    return {&FileActions::revealInFileManager, &FileActions::openFolder, &FileActions::chooseFolderInDialog};
}

void FileActions::revealInFileManager(const QString &path)
{
    // Any file manager that implements the freedesktop interface selects the item in its folder;
    // without one, or when it refuses, the folder that holds the item opens.
    const QString folder = QFileInfo(path).absolutePath();
    // openFolder is reached either through the callback handed to showItems or through its false
    // result here. The lambda holds its own copy of the folder, so it stays valid after this
    // function returns.
    if (!FileManager::showItems({path}, [folder] { openFolder(folder); }))
        openFolder(folder);
}

void FileActions::openFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

std::unique_ptr<QFileDialog> FileActions::folderDialog(const FolderRequest &request)
{
    // The dialog has no parent, so the returned unique_ptr is its only owner.
    auto dialog = std::make_unique<QFileDialog>(nullptr, request.message, request.start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // A read-only dialog offers no "New Folder".
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath())};
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DownloadLocation, QStandardPaths::PicturesLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // Locations that are unset, don't exist or repeat a place already listed are skipped, so
        // two settings that name one folder give one sidebar entry.
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !places.contains(QUrl::fromLocalFile(folder)))
            places << QUrl::fromLocalFile(folder);
    }
    dialog->setSidebarUrls(places);
    return dialog;
}

std::optional<QString> FileActions::chooseFolderInDialog(const FolderRequest &request)
{
    const std::unique_ptr<QFileDialog> dialog = folderDialog(request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    // cleanPath drops a trailing slash and redundant parts: "/data/in/../out/" becomes
    // "/data/out".
    return QDir::cleanPath(dialog->selectedFiles().constFirst());
}
