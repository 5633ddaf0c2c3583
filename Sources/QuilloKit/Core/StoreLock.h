#pragma once

#include <QString>

#include <utility>

// An exclusive lock on a tool's folder of records, shared by the suite and the tool's stand-alone
// app, which may both run. The lock file also counts the versions of what it guards: the holder
// bumps the count after it changed the records, and a process that sees a count other than the
// one it last read or wrote knows another process changed them and reads them again. The lock is
// only ever tried, never waited for: a caller that finds it busy tries again later.
//
// Not thread-safe: one thread at a time uses it.
class StoreLock
{
public:
    StoreLock(QString directory, QString fileName);

    class Lock
    {
    public:
        Lock() = default;
        Lock(Lock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
        Lock &operator=(Lock &&other) noexcept
        {
            if (this != &other) {
                release();
                m_fd = std::exchange(other.m_fd, -1);
            }
            return *this;
        }
        ~Lock() { release(); }
        bool held() const { return m_fd >= 0; }
        void release();

    private:
        friend class StoreLock;
        explicit Lock(int fd) : m_fd(fd) {}
        int m_fd = -1;
    };

    // The lock if it is free now (the folder is made first); check held().
    [[nodiscard]] Lock tryLock();

    // The count on disk; 0 before the first bump.
    quint64 sequenceOnDisk() const;
    // Under the lock: whether the count moved since this object last read or wrote it.
    bool changedElsewhere(const Lock &lock) const;
    // Takes the count on disk as seen (after reading the records).
    void markSeen();
    // Under the lock, after changing the records: moves the count on and takes it as seen.
    void bump();

    QString path() const;

private:
    QString m_directory;
    QString m_fileName;
    quint64 m_seen = 0;
};
