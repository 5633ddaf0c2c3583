#pragma once

#include "FolderDialog.h"

#include <QString>

#include <functional>
#include <optional>

// What the views ask of the desktop around files: show an item in the file manager, open a
// folder, and let the user pick a folder. Held as functions so tests can stand in for the desktop.
struct FileActions
{
    // What the folder dialog shows.
    using FolderRequest = FolderDialog::Request;

    // Opens the item's folder in the file manager with the item selected.
    std::function<void(const QString &path)> reveal;
    // Opens the folder in the file manager.
    std::function<void(const QString &folder)> open;
    // The chosen folder, or nothing when the user cancelled.
    std::function<std::optional<QString>(const FolderRequest &request)> chooseFolder;

    // The real ones: the file manager over org.freedesktop.FileManager1, falling back to opening
    // the folder with the desktop's default application; the kit's modal folder dialog.
    static FileActions desktop();
    static void revealInFileManager(const QString &path);
    static void openFolder(const QString &folder);
};
