#pragma once

#include <QString>

#include <functional>
#include <optional>

// The desktop's Trash. Items keep their name there (made unique by the Trash), and the Trash keeps
// a record of where each came from, so a file manager can list and restore them.
class Trash
{
public:
    // A place in the Trash taken for one item before it moves there: `info` (the record of where
    // the item came from) is already written, `file` is free. A caller that journals its moves
    // notes both before the record is written, so a move cut short can be finished or undone from
    // them and a record whose item never arrived can be released.
    struct Place
    {
        QString file;
        QString info;
    };
    // Told the place chosen for an item before its record is written there; false gives it up.
    using Announce = std::function<bool(const Place &place)>;

    virtual ~Trash() = default;
    // Moves the item (a file or a folder) to the Trash. The path it has there, or nothing when it
    // could not be trashed.
    virtual std::optional<QString> moveToTrash(const QString &path) = 0;
    // Takes a place for the item at `path` (which stays where it is); nothing when the Trash
    // cannot take it or `announce` gave it up. `announce` (when set) hears of each place before
    // its record is written, again with another place when one was taken meanwhile: the last place
    // it heard of is the one taken, if any is. The caller moves the item to `file` itself, and
    // releases the place when that fails.
    virtual std::optional<Place> reserve(const QString &path, const Announce &announce) = 0;
    // Gives up a place whose item never arrived: its record goes. Does nothing once the item is there.
    virtual void release(const Place &place) = 0;
    // Whether the path is an item inside one of this Trash's folders of trashed files.
    virtual bool holds(const QString &path) const = 0;
    // Tells the Trash that an item was taken back out of it: its record goes too, so the Trash lists
    // no entry without a file. Does nothing while the item is still in the Trash. False when no
    // record was removed.
    virtual bool forgetRestored(const QString &pathInTrash) = 0;
};
