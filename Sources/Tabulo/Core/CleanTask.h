#pragma once

#include "CleanRecord.h"

#include <QDateTime>

class CleanJournal;
class Trash;

// The file work of a clean and of an undo, on plain values. It blocks for as long as the files
// take (a copy across file systems, a journal line on disk per step), so the cleaner runs it on its
// worker, while it holds the record's lock.
namespace CleanTask {

// The files one rule takes and the folder they go to (empty when the rule's folder is unusable).
struct Group
{
    QByteArray destination;
    QList<QByteArray> files;
};

struct CleanInput
{
    QByteArray source;
    QList<QByteArray> installers; // to the Trash, in order
    QList<Group> groups;          // in rule order
    QDateTime now;
    // A record recovered from a clean cut short while this one waited for the lock: the new moves
    // are added to it, so one undo puts back both.
    std::optional<CleanRecord> extending;
};

struct CleanOutput
{
    std::optional<CleanRecord> record; // the record now, when this clean moved anything
    int moved = 0;
    int failed = 0;
    int trashed = 0;
    bool refused = false; // the journal could not be made: nothing was touched
    bool saved = true;    // false: the record is not on disk (the journal stays for recovery)
};

[[nodiscard]] CleanOutput clean(const CleanInput &input, CleanJournal &journal, Trash &trash);

struct UndoOutput
{
    std::optional<CleanRecord> remaining; // items that failed for a reason that may pass
    int restored = 0;
    int failed = 0;       // missing, refused, or kept for a later undo
    bool refused = false; // the journal could not be made: nothing was touched
    bool saved = true;    // false: the record on disk could not be brought in line
};

// Puts back what the record lists, acting only within `bounds`.
[[nodiscard]] UndoOutput undo(const CleanRecord &record, const RecordBounds &bounds, CleanJournal &journal, Trash &trash);

} // namespace CleanTask
