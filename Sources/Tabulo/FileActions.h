#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;

// What the views ask of the desktop around files: show an item in the file manager, open a
// folder, and let the user pick a folder. Held as functions so tests can stand in for the desktop.
struct FileActions
{
    // What the folder dialog shows.
    struct FolderRequest
    {
        QString message;    // the dialog's title line
        QString prompt;     // the confirm button
        QString start;      // the folder it opens in
        bool canCreateFolders = false;
    };

    // Opens the item's folder in the file manager with the item selected.
    std::function<void(const QString &path)> reveal;
    // Opens the folder in the file manager.
    std::function<void(const QString &folder)> open;
    // The chosen folder, or nothing when the user cancelled.
    std::function<std::optional<QString>(const FolderRequest &request)> chooseFolder;

    // The real ones: the file manager over org.freedesktop.FileManager1, falling back to opening
    // the folder with the desktop's default application; a modal folder dialog that offers the
    // home folder and the XDG user folders in its sidebar.
    static FileActions desktop();
    static void revealInFileManager(const QString &path);
    static void openFolder(const QString &folder);
    static std::optional<QString> chooseFolderInDialog(const FolderRequest &request);
    // The dialog chooseFolderInDialog runs, not yet shown.
    static std::unique_ptr<QFileDialog> folderDialog(const FolderRequest &request);
};
