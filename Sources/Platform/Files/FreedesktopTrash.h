#pragma once

#include "Trash.h"

// The freedesktop.org Trash: the home trash, or the ".Trash-<uid>" folder at the top of another
// volume, each with its "files" and "info" folders. Places are reserved in the home trash; an item
// from another volume is copied there by the caller's move.
class FreedesktopTrash final : public Trash
{
public:
    std::optional<QString> moveToTrash(const QString &path) override;
    std::optional<Place> reserve(const QString &path, const Announce &announce) override;
    void release(const Place &place) override;
    bool holds(const QString &path) const override;
    bool forgetRestored(const QString &pathInTrash) override;

    // Whether the path lies inside a Trash: `homeTrash` ($XDG_DATA_HOME/Trash), or a volume's
    // ".Trash-<uid>" or ".Trash/<uid>".
    static bool isInTrash(const QString &path, const QString &homeTrash);
};
