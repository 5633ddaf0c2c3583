/*
 * Stores the last clean's record and the line-by-line journal from which an interrupted clean is
 * rebuilt. The calls run in order: lock, load, begin, the note calls around the steps, then save,
 * or abandon when nothing moved. load hands a leftover journal to recover, which pairs lines by
 * move index and checks the disk for moves that lack a done line. save and load share a counter
 * kept in the lock file, which changedElsewhere compares with the last value seen here.
 */
#include "CleanJournal.h"

#include "FileMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString recordName = QStringLiteral("last-clean.json");
const QString journalName = QStringLiteral("last-clean.journal");
const QString lockName = QStringLiteral("last-clean.lock");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}
}

CleanJournal::CleanJournal(QString supportDirectory) : m_directory(std::move(supportDirectory)) {}

// Closes the descriptor but leaves the journal file, so a clean that was not ended can still be
// recovered by a later load.
CleanJournal::~CleanJournal()
{
    if (m_journalFd >= 0)
        ::close(m_journalFd);
}

CleanJournal::Lock::~Lock()
{
    // A moved-from lock holds -1 and releases nothing.
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

QString CleanJournal::recordPath() const
{
    QDir().mkpath(m_directory);
    return QDir(m_directory).filePath(recordName);
}

QString CleanJournal::journalPath() const
{
    return QDir(m_directory).filePath(journalName);
}

CleanJournal::Lock CleanJournal::lock(double seconds)
{
    QDir().mkpath(m_directory);
    // Opened without truncation, because the file's content is the record's version counter.
    const int fd = ::open(native(QDir(m_directory).filePath(lockName)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    // Polls instead of blocking, so the wait can end. With seconds at 0 there is one attempt; at
    // 0.05 the attempts come at 0, 20, 40 and 60 ms of counted sleep, and then it gives up.
    for (int waited = 0;; waited += 20) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Lock(fd);
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (waited >= seconds * 1000)
            break;
        QThread::msleep(20);
    }
    ::close(fd);
    return {};
}

// A missing, empty or non-numeric file counts as 0.
quint64 CleanJournal::sequenceOnDisk() const
{
    QFile file(QDir(m_directory).filePath(lockName));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toULongLong();
}

// Reads, adds one and writes back without locking, so the caller must hold the lock or two
// processes could store the same number. Remembering the new value keeps this process's own change
// from looking like another's. Closing this second descriptor does not release the flock, which
// belongs to the one opened in lock.
void CleanJournal::bumpSequence()
{
    const quint64 next = sequenceOnDisk() + 1;
    QFile file(QDir(m_directory).filePath(lockName));
    // Rewritten in place: the lock lives on this very file, so it must not be replaced.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(next) + '\n');
    m_seenSequence = next;
}

bool CleanJournal::changedElsewhere(const Lock &lock) const
{
    return lock.held() && (sequenceOnDisk() != m_seenSequence || QFile::exists(journalPath()));
}

std::optional<CleanRecord> CleanJournal::load(const Lock &lock)
{
    if (lock.held()) {
        m_seenSequence = sequenceOnDisk();
        if (QFile::exists(journalPath())) {
            if (auto recovered = recover()) {
                save(recovered);
                return recovered;
            }
            ::unlink(native(journalPath()).constData()); // it moved nothing: the earlier record stands
        }
    }
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return CleanRecord::fromJson(file.readAll());
}

// Truncates whatever journal is there, so a leftover one must go through load first or its moves
// are lost to undo.
bool CleanJournal::begin(const QDateTime &date, const QByteArray &source)
{
    if (m_journalFd >= 0)
        ::close(m_journalFd);
    QDir().mkpath(m_directory);
    m_journalFd = ::open(native(journalPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (m_journalFd < 0)
        return false;
    append({{QLatin1String("begin"), CleanRecord::referenceSeconds(date)},
            {QLatin1String("source"), CleanRecord::fileUrl(source, true)}});
    return true;
}

void CleanJournal::append(const QJsonObject &line)
{
    if (m_journalFd < 0)
        return;
    // One write per line: a process killed mid-clean leaves whole lines, at worst one torn last line.
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // Compact JSON escapes line breaks inside strings, so the added newline is a sure separator
    // for recover. The loop resumes after a partial write.
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_journalFd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

void CleanJournal::noteFolder(const QByteArray &folder)
{
    append({{QLatin1String("folder"), CleanRecord::fileUrl(folder, true)}});
}

void CleanJournal::noteMove(int index, const QByteArray &from, const QByteArray &to)
{
    append({{QLatin1String("move"), index},
            {QLatin1String("from"), CleanRecord::fileUrl(from)},
            {QLatin1String("to"), CleanRecord::fileUrl(to)}});
}

// Without a target, recover cannot confirm this move from the disk; it counts when its done line
// follows.
void CleanJournal::noteTrash(int index, const QByteArray &from)
{
    append({{QLatin1String("move"), index}, {QLatin1String("from"), CleanRecord::fileUrl(from)}});
}

void CleanJournal::noteDone(int index, const QByteArray &to, const std::optional<FileIdentity> &identity)
{
    QJsonObject line{{QLatin1String("done"), index}, {QLatin1String("to"), CleanRecord::fileUrl(to)}};
    if (identity)
        line.insert(QLatin1String("identity"), identity->toJson());
    append(line);
}

// Leaves the record and its counter alone, so other processes see no new version.
void CleanJournal::abandon()
{
    if (m_journalFd >= 0) {
        ::close(m_journalFd);
        m_journalFd = -1;
    }
    ::unlink(native(journalPath()).constData());
}

std::optional<CleanRecord> CleanJournal::recover()
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    CleanRecord record;
    record.date = QDateTime::currentDateTimeUtc();
    struct Pending
    {
        QByteArray from;
        std::optional<QByteArray> to;
        std::optional<CleanMove> done;
    };
    // Ordered by index, so the record lists moves in index order; a repeated index replaces the
    // earlier entry.
    QMap<int, Pending> moves;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QJsonObject line = QJsonDocument::fromJson(raw).object();
        if (line.isEmpty())
            continue; // a line cut short by the crash
        if (line.contains(QLatin1String("begin"))) {
            record.date = CleanRecord::fromReferenceSeconds(line.value(QLatin1String("begin")).toDouble());
            record.source = CleanRecord::pathOfFileUrl(line.value(QLatin1String("source")));
        } else if (const auto folder = CleanRecord::pathOfFileUrl(line.value(QLatin1String("folder")))) {
            // Noted before it was made; it counts only if it is there.
            if (QFileInfo(QFile::decodeName(*folder)).isDir() && !record.createdFolders.contains(*folder))
                record.createdFolders << *folder;
        } else if (line.contains(QLatin1String("move"))) {
            const auto from = CleanRecord::pathOfFileUrl(line.value(QLatin1String("from")));
            if (from)
                moves[line.value(QLatin1String("move")).toInt()] = {*from, CleanRecord::pathOfFileUrl(line.value(QLatin1String("to"))), {}};
        } else if (line.contains(QLatin1String("done"))) {
            const auto it = moves.find(line.value(QLatin1String("done")).toInt());
            const auto to = CleanRecord::pathOfFileUrl(line.value(QLatin1String("to")));
            if (it != moves.end() && to)
                it->done = CleanMove{it->from, *to, FileIdentity::fromJson(line.value(QLatin1String("identity")))};
        }
    }
    // A done line is taken at its word; the disk is checked for the rest.
    for (const Pending &pending : std::as_const(moves)) {
        if (pending.done) {
            record.moves << *pending.done;
            continue;
        }
        // Cut short around its move: it happened exactly when the item has left its place and is
        // at its target. (An item sent to the Trash in that instant stays there, and the Trash
        // still knows where it came from.)
        if (pending.to && !FileMover::exists(pending.from) && FileMover::exists(*pending.to))
            record.moves << CleanMove{pending.from, *pending.to, FileIdentity::of(*pending.to)};
    }
    // Folders alone make no record; load then drops the journal and keeps the earlier record.
    if (record.moves.isEmpty())
        return std::nullopt;
    return record;
}

bool CleanJournal::save(const std::optional<CleanRecord> &record)
{
    bool ok = true;
    if (!record) {
        QFile::remove(recordPath());
    } else {
        // QSaveFile writes to a temporary file and replaces the record on commit, so a failure
        // leaves the old one whole.
        QSaveFile file(recordPath());
        ok = file.open(QIODevice::WriteOnly) && file.write(record->toJson()) >= 0 && file.commit();
    }
    if (m_journalFd >= 0) {
        ::close(m_journalFd);
        m_journalFd = -1;
    }
    // The journal goes only once the record that replaces it is on disk.
    if (ok)
        ::unlink(native(journalPath()).constData());
    // A removal counts as a new version too, and needs the lock held like any other bump.
    bumpSequence();
    return ok;
}
