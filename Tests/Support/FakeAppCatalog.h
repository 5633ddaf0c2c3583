#pragma once

#include "AppCatalog.h"

#include <QHash>

// Application folders and package names that the test sets.
class FakeAppCatalog final : public AppCatalog
{
public:
    QStringList folders;
    QHash<QString, QString> names; // installer path -> package name

    QStringList applicationFolders() const override { return folders; }
    std::optional<QString> packageName(const QString &installerPath) const override
    {
        const auto it = names.constFind(installerPath);
        if (it == names.constEnd())
            return std::nullopt;
        return *it;
    }
};
