#pragma once

#include <QString>

#include <optional>

// The desktop's Trash. Items keep their name there (made unique by the Trash), and the Trash keeps
// a record of where each came from, so a file manager can list and restore them.
class Trash
{
public:
    virtual ~Trash() = default;
    // Moves the item (a file or a folder) to the Trash. The path it has there, or nothing when it
    // could not be trashed.
    virtual std::optional<QString> moveToTrash(const QString &path) = 0;
    // Tells the Trash that an item was taken back out of it: its record goes too, so the Trash lists
    // no entry without a file. Does nothing while the item is still in the Trash. False when no
    // record was removed.
    virtual bool forgetRestored(const QString &pathInTrash) = 0;
};
