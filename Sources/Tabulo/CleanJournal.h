#pragma once

#include "CleanRecord.h"

#include <QString>

// The last-clean record on disk, and the journal that makes a clean safe to interrupt.
//
// A clean writes its journal ("last-clean.journal") as it goes: a line before each folder it makes
// and before each move, and one after each move with where the item went. A clean cut short (the
// process killed, the machine down) leaves the journal behind; the next load turns it into the
// record, so undo puts back what was done. A finished clean writes "last-clean.json" and removes
// the journal.
//
// The suite and a tool's stand-alone app may share the folder: clean and undo hold an exclusive
// lock on "last-clean.lock", which also counts the record's versions, so a process sees when the
// other one changed the record since it last looked.
class CleanJournal
{
public:
    explicit CleanJournal(QString supportDirectory);
    ~CleanJournal();
    CleanJournal(const CleanJournal &) = delete;
    CleanJournal &operator=(const CleanJournal &) = delete;

    class Lock
    {
    public:
        Lock() = default;
        Lock(Lock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
        Lock &operator=(Lock &&) = delete;
        ~Lock();
        bool held() const { return m_fd >= 0; }

    private:
        friend class CleanJournal;
        explicit Lock(int fd) : m_fd(fd) {}
        int m_fd = -1;
    };

    // Waits up to `seconds` for the lock; check held().
    Lock lock(double seconds);

    // The record as it is on disk. Under the lock, a journal left by an interrupted clean is
    // first turned into the record; without it a journal is left for its owner.
    std::optional<CleanRecord> load(const Lock &lock);
    // Under the lock: whether the disk now holds something newer than what this process last
    // read or wrote (another process cleaned or undid, or a clean was cut short).
    bool changedElsewhere(const Lock &lock) const;

    // The journal of one clean, under the lock.
    bool begin(const QDateTime &date, const QByteArray &source);
    void noteFolder(const QByteArray &folder);
    void noteMove(int index, const QByteArray &from, const QByteArray &to);
    void noteTrash(int index, const QByteArray &from);
    void noteDone(int index, const QByteArray &to, const std::optional<FileIdentity> &identity);
    // Ends the journal of a clean that moved nothing; the previous record stays.
    void abandon();

    // Writes the record (atomically), or removes it when there is none, and ends any journal.
    // False when the file could not be written.
    bool save(const std::optional<CleanRecord> &record);

    QString recordPath() const; // makes the support folder first
    QString journalPath() const;

private:
    void append(const QJsonObject &line);
    quint64 sequenceOnDisk() const;
    void bumpSequence();
    std::optional<CleanRecord> recover();

    QString m_directory;
    int m_journalFd = -1;
    quint64 m_seenSequence = 0;
};
