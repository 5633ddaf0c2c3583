#pragma once

#include "CleanRecord.h"
#include "StoreLock.h"

#include <QString>

#include <functional>

class Trash;

// The last-clean record on disk, and the journal that makes a clean or an undo safe to interrupt.
//
// A clean writes its journal ("last-clean.journal") as it goes, each line on disk before the step
// it announces: a line before each folder it makes, before each move (with the target, and for
// the Trash the info record of the place taken there, before the Trash writes that record) and one
// after each move with where the item went. A clean cut short (the process killed, the machine
// down) leaves the journal behind; the next holder of the lock finishes or undoes the move that was
// under way, removes half-made copies and the Trash's records of places never reached, and turns
// the journal into the record, so undo puts back what was done. A finished clean writes
// "last-clean.json" and removes the journal. An undo journals each target before it moves an item
// back, so the half-made copies of an undo cut short are found too; its record stays on disk until
// the undo is done.
//
// The suite and a tool's stand-alone app may share the folder: clean and undo hold an exclusive
// lock on "last-clean.lock", which also counts the record's versions, so a process sees when the
// other one changed the record since it last looked. The lock is only ever tried, never waited for:
// a caller that finds it busy tries again later.
//
// Not thread-safe: one thread at a time uses a journal (the cleaner's worker).
class CleanJournal
{
public:
    explicit CleanJournal(QString supportDirectory);
    ~CleanJournal();
    CleanJournal(const CleanJournal &) = delete;
    CleanJournal &operator=(const CleanJournal &) = delete;

    using Lock = StoreLock::Lock;

    // The lock if it is free now; check held().
    [[nodiscard]] Lock tryLock();

    // What a recovery may touch, for the source folder a journal names.
    using BoundsFor = std::function<RecordBounds(const std::optional<QByteArray> &source)>;

    struct Loaded
    {
        std::optional<CleanRecord> record;
        bool recovered = false; // a clean cut short was turned into (or merged into) the record
        bool saved = true;      // false: the recovered record could not be written yet
    };
    // The record as it is on disk. Under the lock, a journal left by an interrupted clean or undo is
    // first settled (see above); without it a journal is left for its owner.
    [[nodiscard]] Loaded load(const Lock &lock, const BoundsFor &boundsFor, Trash &trash);
    // Under the lock: whether the disk now holds something newer than what this process last
    // read or wrote (another process cleaned or undid, or a clean was cut short).
    bool changedElsewhere(const Lock &lock) const;

    // The journal of one clean, under the lock. `extends` says the clean adds to the record on
    // disk (moves recovered from a clean cut short), so a recovery of this journal keeps them.
    // False when the journal cannot be made: nothing may then be moved.
    [[nodiscard]] bool begin(const QDateTime &date, const QByteArray &source, bool extends);
    // The journal of one undo, under the lock.
    [[nodiscard]] bool beginUndo();
    // Each is on disk when it returns true; a step whose line could not be written is not taken.
    [[nodiscard]] bool noteFolder(const QByteArray &folder);
    [[nodiscard]] bool noteMove(int index, const QByteArray &from, const QByteArray &to);
    [[nodiscard]] bool noteTrash(int index, const QByteArray &from, const QByteArray &to, const QByteArray &info);
    // After the move: a failure here loses nothing, the recovery finds the item at its target.
    bool noteDone(int index, const QByteArray &to, const std::optional<FileIdentity> &identity);
    [[nodiscard]] bool noteBack(const QByteArray &target);
    // Ends the journal of a clean that moved nothing; the previous record stays.
    void abandon();

    // Writes the record (atomically), or removes it when there is none, and ends any journal.
    // False when the file could not be written (the journal then stays).
    [[nodiscard]] bool save(const std::optional<CleanRecord> &record);

    QString recordPath() const; // makes the support folder first
    QString journalPath() const;

private:
    [[nodiscard]] bool open();
    [[nodiscard]] bool append(const QJsonObject &line);
    std::optional<CleanRecord> readRecord() const;
    std::optional<CleanRecord> recover(const BoundsFor &boundsFor, Trash &trash);

    QString m_directory;
    int m_journalFd = -1;
    StoreLock m_lock;
};
