/*
 * Keeps the damage found by reading in a flag that the next write obeys. read() sets or clears it,
 * and a caller that cannot make sense of the bytes sets it too. write() first moves a damaged file
 * aside, then replaces the path through QSaveFile. The flag knows only what was read through this
 * object, so read before writing.
 */
#include "RecordFile.h"

#include "FileMover.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> RecordFile::read()
{
    m_damaged = false; // each read judges the file as it is now
    // Not blocking: a pipe put in the file's place must not hang us on open or read.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // These two errors mean there is no file, which is not damage.
        if (errno != ENOENT && errno != ENOTDIR)
            markDamaged();
        return std::nullopt;
    }
    struct stat st {};
    // Checks the opened descriptor, so the answer holds for the file being read even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > m_sizeLimit) {
        ::close(fd);
        markDamaged();
        return std::nullopt;
    }
    // Read up to one byte past the limit, whatever the size said: the file may be growing.
    QByteArray bytes;
    // The spare byte lets a file of steady size end without growing the buffer: 100 bytes get room
    // for 101, then the next read returns 0.
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // A full buffer past the limit proves the file too large. With a limit of 10 and a
            // first size of 3, the buffer grows 4, 8, 11 and stops there.
            if (bytes.size() > m_sizeLimit)
                break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, m_sizeLimit + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            markDamaged();
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > m_sizeLimit) {
        markDamaged();
        return std::nullopt;
    }
    bytes.truncate(got);
    return bytes;
}

bool RecordFile::setAsideIfDamaged()
{
    if (!m_damaged)
        return true;
    // When the move fails the flag stays set, so later writes are refused too until one succeeds
    // in moving the file or a read clears it.
    if (!FileMover::exists(QFile::encodeName(m_path)) || setAside(m_path)) {
        m_damaged = false;
        return true;
    }
    return false;
}

bool RecordFile::write(const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!setAsideIfDamaged())
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the commit, so the new file does not appear at its path with other permissions.
    if (permissions)
        file.setPermissions(*permissions);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> RecordFile::setAside(const QString &path)
{
    const QString stem = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int n = 1; n < 1000; ++n) {
        // Two files set aside in the same millisecond get the plain stem and the stem with "-2".
        const QString aside = n == 1 ? stem : stem + u'-' + QString::number(n);
        switch (FileMover::move(QFile::encodeName(path), QFile::encodeName(aside))) {
        case FileMover::Outcome::Moved:
            return aside;
        case FileMover::Outcome::TargetExists:
            continue;
        case FileMover::Outcome::Failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}
