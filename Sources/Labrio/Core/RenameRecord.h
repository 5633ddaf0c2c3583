#pragma once

#include "Namer.h"
#include "RecordFile.h"
#include "Screenshots.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

// One rename of Labrio's history, newest first in "history.json".
struct RenameRecord
{
    QUuid id;
    QString folder;       // absolute path of the folder that holds the file, no trailing slash
    QString originalName; // before the rename; after an undo, the name the file got back
    QString newName;
    QDateTime date;
    NamingMethod method = NamingMethod::Text;
    bool undone = false;
    // Kept only when the file system refused the marker attribute: then undo knows the file by it.
    std::optional<FileId> identity;

    // The name the file has now, as far as the history knows, and its path.
    QString currentName() const { return undone ? originalName : newName; }
    QString currentPath() const { return folder + u'/' + currentName(); }

    friend bool operator==(const RenameRecord &, const RenameRecord &) = default;
};

// "history.json": one compact JSON array, every key of every object required; forward slashes
// escaped, dates in seconds since 2001-01-01 UTC.
namespace RenameHistory {
// The records that read, in file order: a record missing a key or holding a value of the wrong
// type is skipped (and counted), so one bad record costs only itself. Nothing when the text is no
// JSON array.
std::optional<RecordList<RenameRecord>> decode(const QByteArray &json);
// The readable records of the file; `file` is left marked damaged when anything in it did not read.
QList<RenameRecord> read(RecordFile &file);
QByteArray encode(const QList<RenameRecord> &records);
}
