#include "CleanJournal.h"

#include "FileMover.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString recordName = QStringLiteral("last-clean.json");
const QString journalName = QStringLiteral("last-clean.journal");
const QString lockName = QStringLiteral("last-clean.lock");
// Half-made copies of earlier versions carried the tool's name.
const QByteArray olderPartialMarker = QByteArrayLiteral(".tabulo-");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QLatin1String key(const char *name)
{
    return QLatin1String(name);
}

// Whether two regular files hold the same bytes.
bool sameContent(const QByteArray &a, const QByteArray &b)
{
    QFile first(QFile::decodeName(a));
    QFile second(QFile::decodeName(b));
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

bool isRegular(const QByteArray &path, struct stat *st = nullptr)
{
    struct stat own {};
    struct stat &s = st ? *st : own;
    return ::lstat(path.constData(), &s) == 0 && S_ISREG(s.st_mode);
}

// Removes the hidden copies that a copy across file systems to `target` left when it was cut short.
void removePartialCopies(const QByteArray &target)
{
    const QByteArray folder = FileMover::folderOf(target);
    const QByteArray prefix = FileMover::fileName(FileMover::partialCopyPrefix(target));
    const QByteArray older = '.' + FileMover::fileName(target).left(200) + olderPartialMarker;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> found;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix) || name.startsWith(older))
            found << folder + '/' + name;
    }
    ::closedir(dir);
    for (const QByteArray &path : std::as_const(found)) {
        if (isRegular(path))
            ::unlink(path.constData());
    }
}
}

CleanJournal::CleanJournal(QString supportDirectory)
    : m_directory(std::move(supportDirectory))
    , m_lock(m_directory, lockName)
{
}

CleanJournal::~CleanJournal()
{
    if (m_journalFd >= 0)
        ::close(m_journalFd);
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

CleanJournal::Lock CleanJournal::tryLock()
{
    return m_lock.tryLock();
}

bool CleanJournal::changedElsewhere(const Lock &lock) const
{
    return m_lock.changedElsewhere(lock) || (lock.held() && QFile::exists(journalPath()));
}

std::optional<CleanRecord> CleanJournal::readRecord() const
{
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return CleanRecord::fromJson(file.readAll());
}

CleanJournal::Loaded CleanJournal::load(const Lock &lock, const BoundsFor &boundsFor, Trash &trash)
{
    Loaded loaded;
    if (lock.held()) {
        m_lock.markSeen();
        if (QFile::exists(journalPath())) {
            if (auto recovered = recover(boundsFor, trash)) {
                // Kept in memory even when it cannot be written: the journal then stays, and the
                // next load recovers it again.
                loaded.saved = save(recovered);
                loaded.record = std::move(recovered);
                loaded.recovered = true;
                return loaded;
            }
            // It moved nothing, or it was an undo: the record on disk stands.
            ::unlink(native(journalPath()).constData());
        }
    }
    loaded.record = readRecord();
    return loaded;
}

bool CleanJournal::open()
{
    if (m_journalFd >= 0)
        ::close(m_journalFd);
    QDir().mkpath(m_directory);
    m_journalFd = ::open(native(journalPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    return m_journalFd >= 0;
}

bool CleanJournal::begin(const QDateTime &date, const QByteArray &source, bool extends)
{
    QJsonObject line{{key("begin"), CleanRecord::referenceSeconds(date)},
                     {key("source"), CleanRecord::fileUrl(source, true)}};
    if (extends)
        line.insert(key("extends"), true);
    if (open() && append(line))
        return true;
    abandon();
    return false;
}

bool CleanJournal::beginUndo()
{
    if (open() && append({{key("undo"), true}}))
        return true;
    abandon();
    return false;
}

bool CleanJournal::append(const QJsonObject &line)
{
    if (m_journalFd < 0)
        return false;
    // One write per line: a process killed mid-clean leaves whole lines, at worst one torn last
    // line. Each line is on disk before the step it announces is taken.
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_journalFd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    int synced = 0;
    do {
        synced = ::fdatasync(m_journalFd);
    } while (synced != 0 && errno == EINTR);
    return synced == 0;
}

bool CleanJournal::noteFolder(const QByteArray &folder)
{
    return append({{key("folder"), CleanRecord::fileUrl(folder, true)}});
}

bool CleanJournal::noteMove(int index, const QByteArray &from, const QByteArray &to)
{
    return append({{key("move"), index}, {key("from"), CleanRecord::fileUrl(from)}, {key("to"), CleanRecord::fileUrl(to)}});
}

bool CleanJournal::noteTrash(int index, const QByteArray &from, const QByteArray &to, const QByteArray &info)
{
    return append({{key("move"), index},
                   {key("from"), CleanRecord::fileUrl(from)},
                   {key("to"), CleanRecord::fileUrl(to)},
                   {key("info"), CleanRecord::fileUrl(info)}});
}

bool CleanJournal::noteDone(int index, const QByteArray &to, const std::optional<FileIdentity> &identity)
{
    QJsonObject line{{key("done"), index}, {key("to"), CleanRecord::fileUrl(to)}};
    if (identity)
        line.insert(key("identity"), identity->toJson());
    return append(line);
}

bool CleanJournal::noteBack(const QByteArray &target)
{
    return append({{key("back"), CleanRecord::fileUrl(target)}});
}

void CleanJournal::abandon()
{
    if (m_journalFd >= 0) {
        ::close(m_journalFd);
        m_journalFd = -1;
    }
    ::unlink(native(journalPath()).constData());
}

std::optional<CleanRecord> CleanJournal::recover(const BoundsFor &boundsFor, Trash &trash)
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    CleanRecord record;
    record.date = QDateTime::currentDateTimeUtc();
    bool isUndo = false;
    bool extends = false;
    struct Pending
    {
        QByteArray from;
        std::optional<QByteArray> to;
        std::optional<QByteArray> info;
        std::optional<CleanMove> done;
    };
    QMap<int, Pending> moves;
    QList<QByteArray> folders;
    QList<QByteArray> targets; // every target a move or a move back was about to use
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QJsonObject line = QJsonDocument::fromJson(raw).object();
        if (line.isEmpty())
            continue; // a line cut short by the crash
        if (line.contains(key("begin"))) {
            record.date = CleanRecord::fromReferenceSeconds(line.value(key("begin")).toDouble());
            record.source = CleanRecord::pathOfFileUrl(line.value(key("source")));
            extends = line.value(key("extends")).toBool();
        } else if (line.contains(key("undo"))) {
            isUndo = true;
        } else if (const auto folder = CleanRecord::pathOfFileUrl(line.value(key("folder")))) {
            if (!folders.contains(*folder))
                folders << *folder;
        } else if (line.contains(key("move"))) {
            const auto from = CleanRecord::pathOfFileUrl(line.value(key("from")));
            const auto to = CleanRecord::pathOfFileUrl(line.value(key("to")));
            if (from)
                moves[line.value(key("move")).toInt()] = {*from, to, CleanRecord::pathOfFileUrl(line.value(key("info"))), {}};
            if (to)
                targets << *to;
        } else if (line.contains(key("done"))) {
            const auto it = moves.find(line.value(key("done")).toInt());
            const auto to = CleanRecord::pathOfFileUrl(line.value(key("to")));
            if (it != moves.end() && to)
                it->done = CleanMove{it->from, *to, FileIdentity::fromJson(line.value(key("identity")))};
        } else if (const auto back = CleanRecord::pathOfFileUrl(line.value(key("back")))) {
            targets << *back;
        }
    }
    file.close();

    // Undo: the record on disk still lists every item, and the next undo finds those already back.
    // Only the half-made copies of the item under way need to go. A clean: the same for each target.
    const RecordBounds bounds = boundsFor(isUndo ? readRecord().value_or(CleanRecord{}).source : record.source);
    for (const QByteArray &target : std::as_const(targets)) {
        if (bounds.allowsPlaced(target) || bounds.allowsOriginal(target))
            removePartialCopies(target);
    }
    if (isUndo)
        return std::nullopt;

    if (extends) {
        // This clean added to a record recovered from an earlier clean that was cut short.
        if (const auto earlier = readRecord()) {
            record.moves = earlier->moves;
            record.createdFolders = earlier->createdFolders;
        }
    }
    for (const QByteArray &folder : std::as_const(folders)) {
        // Noted before it was made; it counts only if it is there.
        if (bounds.allowsFolder(folder) && QFileInfo(QFile::decodeName(folder)).isDir()
            && !record.createdFolders.contains(folder))
            record.createdFolders << folder;
    }
    for (const Pending &pending : std::as_const(moves)) {
        if (!bounds.allowsOriginal(pending.from) || !pending.to || !bounds.allowsPlaced(*pending.to))
            continue; // not a move this clean could have made
        if (pending.done) {
            record.moves << *pending.done;
            continue;
        }
        // Cut short around its move. Done exactly when the item has left its place and is at its
        // target: the move is then finished by recording it.
        const bool atFrom = FileMover::exists(pending.from);
        const bool atTo = FileMover::exists(*pending.to);
        if (!atFrom && atTo) {
            record.moves << CleanMove{pending.from, *pending.to, FileIdentity::of(*pending.to)};
            continue;
        }
        // Across file systems the copy was in place and the original not yet removed: the copy is
        // the same bytes, so it goes and the move is undone.
        struct stat source {}, copy {};
        if (atFrom && atTo && isRegular(pending.from, &source) && isRegular(*pending.to, &copy)
            && (source.st_dev != copy.st_dev || source.st_ino != copy.st_ino) && source.st_size == copy.st_size
            && source.st_mtim.tv_sec == copy.st_mtim.tv_sec && source.st_mtim.tv_nsec == copy.st_mtim.tv_nsec
            && sameContent(pending.from, *pending.to))
            ::unlink(pending.to->constData());
        // The Trash's record of a place the item never reached goes with it.
        if (pending.info && !FileMover::exists(*pending.to)) {
            Trash::Place place{QFile::decodeName(*pending.to), QFile::decodeName(*pending.info)};
            trash.release(place);
        }
    }
    if (record.moves.isEmpty())
        return std::nullopt;
    return record;
}

bool CleanJournal::save(const std::optional<CleanRecord> &record)
{
    bool ok = true;
    if (!record) {
        ok = QFile::remove(recordPath()) || !QFile::exists(recordPath());
    } else {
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
    m_lock.bump();
    return ok;
}
