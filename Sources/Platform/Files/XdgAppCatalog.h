#pragma once

#include "AppCatalog.h"

#include <QHash>

// Desktop entries from $XDG_DATA_HOME and $XDG_DATA_DIRS plus the user's and the system's flatpak
// exports; package names from dpkg-deb and rpm (run with an argument list, never through a shell)
// and from the "[Flatpak Ref]" group of a .flatpakref. Answers are kept per file version, so a
// folder scanned again does not run the readers again.
class XdgAppCatalog final : public AppCatalog
{
public:
    QStringList applicationFolders() const override;
    std::optional<QString> packageName(const QString &installerPath) const override;

private:
    mutable QHash<QString, std::optional<QString>> m_names; // "<path>\n<file version>" -> name
};
