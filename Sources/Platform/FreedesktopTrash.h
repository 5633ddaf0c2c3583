#pragma once

#include "Trash.h"

// The freedesktop.org Trash: the home trash, or the ".Trash-<uid>" folder at the top of another
// volume, each with its "files" and "info" folders.
class FreedesktopTrash final : public Trash
{
public:
    std::optional<QString> moveToTrash(const QString &path) override;
    bool forgetRestored(const QString &pathInTrash) override;
};
