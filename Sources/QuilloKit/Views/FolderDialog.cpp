/*
 * Sets up Qt's folder dialog and runs it. choose() takes the dialog from make() and owns it for
 * the length of the call, so it is destroyed on both ways out.
 */
#include "FolderDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

std::unique_ptr<QFileDialog> FolderDialog::make(const Request &request)
{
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
        // A location may be unset, missing on disk or the same as one already listed, such as the
        // home folder; each of these is left out of the sidebar.
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !places.contains(QUrl::fromLocalFile(folder)))
            places << QUrl::fromLocalFile(folder);
    }
    dialog->setSidebarUrls(places);
    return dialog;
}

std::optional<QString> FolderDialog::choose(const Request &request)
{
    const std::unique_ptr<QFileDialog> dialog = make(request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    // Cleaning drops a trailing or doubled slash, so one folder gives one spelling.
    return QDir::cleanPath(dialog->selectedFiles().constFirst());
}
