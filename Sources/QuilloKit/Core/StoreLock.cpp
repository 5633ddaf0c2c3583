/*
 * Uses one small file both as an flock() lock and as a store for a change counter. A holder calls
 * tryLock(), reads the records again if changedElsewhere() says so and calls markSeen(), then
 * calls bump() after its own changes.
 */
#include "StoreLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

StoreLock::StoreLock(QString directory, QString fileName)
    : m_directory(std::move(directory))
    , m_fileName(std::move(fileName))
{
}

void StoreLock::Lock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        // Clearing the descriptor makes a second release() do nothing, so the destructor may
        // follow an explicit call.
        m_fd = -1;
    }
}

QString StoreLock::path() const
{
    return QDir(m_directory).filePath(m_fileName);
}

StoreLock::Lock StoreLock::tryLock()
{
    QDir().mkpath(m_directory);
    const int fd = ::open(QFile::encodeName(path()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return Lock(fd);
    ::close(fd);
    return {};
}

quint64 StoreLock::sequenceOnDisk() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Text that is not a number reads as 0, like a missing file.
    return file.readAll().trimmed().toULongLong();
}

bool StoreLock::changedElsewhere(const Lock &lock) const
{
    return lock.held() && sequenceOnDisk() != m_seen;
}

void StoreLock::markSeen()
{
    m_seen = sequenceOnDisk();
}

void StoreLock::bump()
{
    const quint64 next = sequenceOnDisk() + 1;
    QFile file(path());
    // Rewritten in place: the lock lives on this very file, so it must not be replaced.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(next) + '\n');
    m_seen = next;
}
