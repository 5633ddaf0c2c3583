#pragma once

#include <QStringList>

#include <optional>

// Where the installed applications are listed, and the name a downloaded package says it installs.
class AppCatalog
{
public:
    virtual ~AppCatalog() = default;
    // Folders of desktop entries ("<id>.desktop"), in the order the desktop looks them up: the
    // user's, the system's, then the flatpak exports.
    virtual QStringList applicationFolders() const = 0;
    // The package name written inside an installer file (.deb, .rpm, .flatpakref), read with the
    // packaging tool's own reader; nothing when the file has none or the reader is missing or fails.
    virtual std::optional<QString> packageName(const QString &installerPath) const = 0;
};
