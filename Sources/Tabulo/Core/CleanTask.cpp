#include "CleanTask.h"

#include "CleanJournal.h"
#include "FileMover.h"
#include "Trash.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// "report 2.pdf": a taken name gets a space and a number.
const QByteArray numberSeparator = QByteArrayLiteral(" ");
constexpr int nameAttempts = 100;

// The folders that making `folder` would create, outermost first.
QList<QByteArray> missingFolders(const QByteArray &folder)
{
    QList<QByteArray> missing;
    QByteArray at = folder;
    while (at.size() > 1 && !FileMover::exists(at)) {
        missing.prepend(at);
        at = FileMover::folderOf(at);
    }
    return missing;
}

// A failure that may pass by itself or by the user's hand without the item going astray.
bool mayPass(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case EAGAIN:
    case EINTR:
    case EIO:
        return true;
    default:
        return false;
    }
}

// The item is already back where it was: the same file, or across file systems a copy of the
// same size and modification time (a move there keeps the time).
bool isBack(const CleanMove &move)
{
    if (!move.identity)
        return false;
    const auto now = FileIdentity::of(move.from);
    if (!now)
        return false;
    return *now == *move.identity
        || (now->device != move.identity->device && now->size == move.identity->size
            && now->modifiedNs == move.identity->modifiedNs);
}

// Names in the folder, hidden ones included; nothing when it cannot be listed.
std::optional<QList<QByteArray>> namesIn(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return std::nullopt;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}
}

namespace CleanTask {

CleanOutput clean(const CleanInput &input, CleanJournal &journal, Trash &trash)
{
    CleanOutput out;
    int total = int(input.installers.size());
    for (const Group &group : input.groups)
        total += int(group.files.size());

    CleanRecord record;
    record.source = input.source;
    if (input.extending) {
        record.moves = input.extending->moves;
        record.createdFolders = input.extending->createdFolders;
    }
    const qsizetype earlierMoves = record.moves.size();
    // Journalled before the first step, so a clean cut short can still be undone; without a
    // journal nothing is touched.
    if (!journal.begin(input.now, input.source, input.extending.has_value())) {
        out.failed = total;
        out.refused = true;
        if (input.extending)
            out.record = input.extending;
        return out;
    }
    bool journalling = true; // a line that cannot be written stops the clean before its step
    int index = 0;

    for (const QByteArray &installer : input.installers) {
        const int at = index++;
        // The Trash takes text paths; a name that is not valid UTF-8 cannot reach it.
        const QString path = QFile::decodeName(installer);
        if (QFile::encodeName(path) != installer)
            continue;
        // The place is journalled before the Trash writes its record there: a clean cut short
        // between the two leaves a record the journal names, which recovery releases, never one
        // that nothing names and the Trash lists without its file.
        bool noted = true;
        const auto place = trash.reserve(path, [&](const Trash::Place &chosen) {
            noted = journal.noteTrash(at, installer, QFile::encodeName(chosen.file), QFile::encodeName(chosen.info));
            return noted;
        });
        if (!noted) {
            journalling = false;
            break;
        }
        if (!place)
            continue;
        const QByteArray to = QFile::encodeName(place->file);
        if (FileMover::move(installer, to) != FileMover::Outcome::Moved) {
            trash.release(*place);
            continue;
        }
        const auto identity = FileIdentity::of(to);
        journal.noteDone(at, to, identity);
        record.moves.append({installer, to, identity});
        ++out.trashed;
    }

    for (const Group &group : input.groups) {
        if (!journalling)
            break;
        if (group.files.isEmpty() || group.destination.isEmpty())
            continue;
        const QByteArray &folder = group.destination;
        struct stat st {};
        if (::stat(folder.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                continue; // a file holds the folder's name
        } else {
            // Every folder made is recorded, parents of a deep custom folder too, so undo can
            // remove each one that is left empty.
            bool made = true;
            for (const QByteArray &missing : missingFolders(folder)) {
                if (!journal.noteFolder(missing)) {
                    journalling = false;
                    made = false;
                    break;
                }
                if (::mkdir(missing.constData(), 0777) != 0 && errno != EEXIST) {
                    made = false;
                    break;
                }
                record.createdFolders.append(missing);
            }
            if (!made)
                continue;
        }
        for (const QByteArray &file : group.files) {
            const QByteArray name = FileMover::fileName(file);
            // Taken names are skipped, also one taken between the look and the move.
            for (int attempt = 0; attempt < nameAttempts && journalling; ++attempt) {
                const QByteArray target = FileMover::uniqueDestination(name, folder, numberSeparator);
                if (!journal.noteMove(index, file, target)) {
                    journalling = false;
                    break;
                }
                const FileMover::Outcome outcome = FileMover::move(file, target);
                if (outcome == FileMover::Outcome::TargetExists)
                    continue;
                if (outcome == FileMover::Outcome::Moved) {
                    const auto identity = FileIdentity::of(target);
                    journal.noteDone(index, target, identity);
                    record.moves.append({file, target, identity});
                }
                break;
            }
            ++index;
            if (!journalling)
                break;
        }
    }

    // Every item not moved failed: its folder was unusable, its move failed, or a journal line
    // that could not be written kept it from being tried.
    const qsizetype newMoves = record.moves.size() - earlierMoves;
    out.failed = total - int(newMoves);
    if (newMoves > 0) {
        record.date = input.now;
        // A record that cannot be written leaves the journal in place: the next load recovers it.
        out.saved = journal.save(record);
        out.record = record;
    } else {
        journal.abandon();
        out.record = input.extending;
    }
    out.moved = int(newMoves) - out.trashed;
    return out;
}

UndoOutput undo(const CleanRecord &record, const RecordBounds &bounds, CleanJournal &journal, Trash &trash)
{
    UndoOutput out;
    if (!journal.beginUndo()) {
        out.refused = true;
        out.remaining = record;
        return out;
    }
    CleanRecord remaining = record;
    remaining.moves.clear();
    remaining.createdFolders.clear();

    // What became of each item. Untried ones (a journal line could not be written) stay.
    enum class Fate { Untried, Back, Dropped, Kept };
    QList<Fate> fate(record.moves.size(), Fate::Untried);
    const auto putBack = [&](qsizetype i) {
        fate[i] = Fate::Back;
        trash.forgetRestored(QFile::decodeName(record.moves.at(i).to));
    };
    QList<qsizetype> waiting; // items to move back, last moved first
    for (qsizetype i = record.moves.size() - 1; i >= 0; --i) {
        const CleanMove &move = record.moves.at(i);
        if (!bounds.allowsOriginal(move.from) || !bounds.allowsPlaced(move.to)) {
            fate[i] = Fate::Dropped; // not a move a clean of that folder makes: left alone
        } else if (!FileMover::exists(move.to)) {
            // Gone from where the clean put it: put back already (an undo cut short, or by
            // hand), or moved, deleted, or on a volume that is not there now.
            if (isBack(move))
                putBack(i);
            else
                fate[i] = Fate::Dropped;
        } else if (move.identity && FileIdentity::of(move.to) != move.identity) {
            fate[i] = Fate::Dropped; // only the very file the clean moved goes back; the name is no proof
        } else {
            waiting << i;
        }
    }

    // Files whose own name is free go back first, so a file whose name was taken meanwhile does
    // not take the name of one that comes after it.
    QList<qsizetype> renamed;
    bool journalling = true;
    for (const qsizetype i : std::as_const(waiting)) {
        const CleanMove &move = record.moves.at(i);
        if (FileMover::exists(move.from)) {
            renamed << i;
            continue;
        }
        if (!journal.noteBack(move.from)) {
            journalling = false;
            break;
        }
        int error = 0;
        switch (FileMover::move(move.to, move.from, &error)) {
        case FileMover::Outcome::Moved:
            putBack(i);
            break;
        case FileMover::Outcome::TargetExists:
            renamed << i;
            break;
        case FileMover::Outcome::Failed:
            fate[i] = mayPass(error) ? Fate::Kept : Fate::Dropped;
            break;
        }
    }
    for (const qsizetype i : std::as_const(renamed)) {
        const CleanMove &move = record.moves.at(i);
        int error = 0;
        for (int attempt = 0; attempt < nameAttempts && journalling; ++attempt) {
            const QByteArray target = FileMover::uniqueDestination(FileMover::fileName(move.from),
                                                                   FileMover::folderOf(move.from), numberSeparator);
            if (!journal.noteBack(target)) {
                journalling = false;
                break;
            }
            const FileMover::Outcome outcome = FileMover::move(move.to, target, &error);
            if (outcome == FileMover::Outcome::TargetExists)
                continue;
            if (outcome == FileMover::Outcome::Moved)
                putBack(i);
            else
                fate[i] = mayPass(error) ? Fate::Kept : Fate::Dropped;
            break;
        }
    }
    for (qsizetype i = 0; i < record.moves.size(); ++i) {
        if (fate[i] == Fate::Back) {
            ++out.restored;
            continue;
        }
        ++out.failed;
        if (fate[i] == Fate::Kept || fate[i] == Fate::Untried)
            remaining.moves << record.moves.at(i);
    }

    // Deepest first, so a folder made inside another one is gone before its parent is looked at.
    QList<QByteArray> order = record.createdFolders;
    std::stable_sort(order.begin(), order.end(),
                     [](const QByteArray &a, const QByteArray &b) { return a.count('/') > b.count('/'); });
    QList<QByteArray> kept;
    for (const QByteArray &folder : std::as_const(order)) {
        if (!bounds.allowsFolder(folder))
            continue; // not a folder a clean of that folder makes: left alone, and forgotten
        const auto names = namesIn(folder);
        if (!names) {
            if (FileMover::exists(folder))
                kept << folder;
            continue;
        }
        const bool onlyHidden = std::all_of(names->begin(), names->end(), [](const QByteArray &n) { return n.startsWith('.'); });
        bool gone = false;
        if (names->isEmpty())
            gone = ::rmdir(folder.constData()) == 0;
        else if (onlyHidden && bounds.allowsTrashingFolder(folder))
            // Hidden files may still be the user's: the folder goes to the Trash, not away.
            gone = trash.moveToTrash(QFile::decodeName(folder)).has_value();
        if (!gone)
            kept << folder;
    }
    // Kept in their original order.
    for (const QByteArray &folder : record.createdFolders) {
        if (kept.contains(folder))
            remaining.createdFolders << folder;
    }

    if (!remaining.moves.isEmpty())
        out.remaining = remaining;
    // A record that cannot be written or removed stays as it was on disk: the next undo finds the
    // items already back and is done.
    out.saved = journal.save(out.remaining);
    return out;
}

} // namespace CleanTask
