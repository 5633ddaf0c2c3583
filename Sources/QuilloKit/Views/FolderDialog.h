#pragma once

#include <QString>

#include <memory>
#include <optional>

class QFileDialog;

// The dialog in which a tool lets the user pick a folder: folders only, opening where asked, with
// the home folder and the XDG user folders in its sidebar. It is Qt's own dialog, which picks one
// folder at a time.
namespace FolderDialog {

// What the dialog shows.
struct Request
{
    QString message; // the dialog's title line
    QString prompt;  // the confirm button
    QString start;   // the folder it opens in
    bool canCreateFolders = false;
};

// The dialog for `request`, not yet shown.
std::unique_ptr<QFileDialog> make(const Request &request);
// Runs the dialog modally: the chosen folder, or nothing when the user cancelled.
std::optional<QString> choose(const Request &request);

}
