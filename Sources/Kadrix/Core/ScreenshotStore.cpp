/*
 * Finds new screenshots in the watched folders and keeps a short list of them, newest first, that
 * survives restarts and follows renamed files. A folder change leads through scheduleScan() to
 * scan(), which filters the files into candidates; step() then polls each one's size and hands it
 * to take() once it is steady. The list, m_seen and the thumbnails are changed on the main thread,
 * while decodeThumbnail() runs on the worker and its image comes back through thumbnailMade().
 * refresh() checks the list against the disk, and runs at construction, before each scan and
 * before entry() answers.
 */
#include "ScreenshotStore.h"

#include "ScreenshotFolder.h"

#include "Clock.h"
#include "FolderWatcher.h"
#include "FreedesktopTrash.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

const QString ScreenshotStore::limitKey = QStringLiteral("historySize");
const QList<int> ScreenshotStore::allowedSizes{5, 10, 20};
const QStringList ScreenshotStore::imageExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                   QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("tif")};
// Seconds to wait after each failed decode of a newly taken shot. Together with the first try that
// makes six decodes, with 6.75 seconds of waiting between them.
const std::vector<double> ScreenshotStore::thumbnailRetries{0.25, 0.5, 1.0, 2.0, 3.0};

namespace {
// "added" is kept as seconds since 2001-01-01 00:00:00 UTC.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// One JSON scalar as JSON text.
QByteArray jsonScalar(const QJsonValue &value)
{
    // QJsonDocument holds only an array or an object, so the scalar is wrapped in an array and the
    // brackets are cut off again: ["a"] becomes "a", with quotes and escapes done by Qt.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The names of a folder's entries that may be regular files (links and folders left out), read
// straight from the directory: the file system's type of each name comes with the listing.
struct DirEntry
{
    QString name;
    quint64 inode;
};

// A folder that cannot be opened gives an empty list, the same as an empty folder. The "." and
// ".." entries are left out even when hidden names are wanted.
std::vector<DirEntry> fileEntries(const QString &folder, bool withHidden)
{
    std::vector<DirEntry> out;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return out;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && (!withHidden || !std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")))
            continue;
        // Some file systems do not report a type with the name. Such entries are let through, so a
        // caller still has to check what the name stands for.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        out.push_back({QFile::decodeName(entry->d_name), quint64(entry->d_ino)});
    }
    ::closedir(dir);
    return out;
}

// Uses lstat, so a symbolic link is judged as a link and refused even when it points to a picture.
bool isRegularFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Runs on the worker thread, so it works from the path alone and must not touch the store's
// members. An unreadable file gives a null image, which thumbnailMade() takes as a failure.
QImage decodeThumbnail(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const int pixels = ScreenshotStore::thumbnailPixels;
    // Asking the reader for the small size can spare a full-size decode. A picture of 3840 by 2160
    // is read as 640 by 360; one that already fits is never enlarged.
    if (size.isValid() && std::max(size.width(), size.height()) > pixels)
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // Catches pictures whose size was not known before reading, as not every format handler can
    // tell it.
    if (!image.isNull() && std::max(image.width(), image.height()) > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
}

QByteArray ShotBookmark::encoded() const
{
    // The numbers are written as strings because a JSON number is commonly held as a double, exact
    // only up to 2^53. A birth time in nanoseconds is far beyond that and would come back changed,
    // so the identity would no longer match.
    const QJsonObject object{{QStringLiteral("path"), path},
                             {QStringLiteral("device"), QString::number(identity.device)},
                             {QStringLiteral("inode"), QString::number(identity.inode)},
                             {QStringLiteral("birth"), QString::number(identity.birthNanoseconds)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ShotBookmark> ShotBookmark::decode(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    bool deviceOk = false;
    bool inodeOk = false;
    bool birthOk = false;
    ShotBookmark bookmark;
    bookmark.path = object.value(QStringLiteral("path")).toString();
    bookmark.identity.device = object.value(QStringLiteral("device")).toString().toULongLong(&deviceOk);
    bookmark.identity.inode = object.value(QStringLiteral("inode")).toString().toULongLong(&inodeOk);
    bookmark.identity.birthNanoseconds = object.value(QStringLiteral("birth")).toString().toLongLong(&birthOk);
    // A missing field reads as an empty string, which fails the number conversion, so an
    // incomplete bookmark is refused as a whole and never yields a half-filled identity.
    if (bookmark.path.isEmpty() || !deviceOk || !inodeOk || !birthOk)
        return std::nullopt;
    return bookmark;
}

QString ShotEntry::fileName() const
{
    return QFileInfo(path).fileName();
}

// One scan's candidates, taken one after the other once each has stopped growing.
struct ScreenshotStore::Scan
{
    std::vector<Candidate> candidates;
    size_t index = 0;
    int reading = 0;
    // -1 equals no real size, so a candidate's first reading can never count as steady.
    qint64 lastSize = -1;
    ScheduledCall next;
};

ScreenshotStore::ScreenshotStore(Services services, QString supportDirectory, QString home, QString trashHome,
                                 std::optional<int> limit, QDateTime startedAt, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_supportDirectory(std::move(supportDirectory))
    , m_historyFile(QDir(m_supportDirectory).filePath(QStringLiteral("history.json")))
    , m_home(QDir::cleanPath(home))
    , m_trashHome(QDir::cleanPath(trashHome))
    , m_startedAt(std::move(startedAt))
    , m_folders(services.screenshots.folders())
    , m_folder(QDir::cleanPath(screenshotFolder(services.screenshots)))
{
    if (limit) {
        m_limit = *limit;
    } else {
        const qint64 stored = m_services.settings.integer(limitKey, 0);
        // The value must also survive the narrowing to int: 4294967306 would shrink to 10 and look
        // allowed, but the second test turns it away and the default is used.
        m_limit = allowedSizes.contains(int(stored)) && stored == qint64(int(stored)) ? int(stored) : defaultLimit;
    }
    // Loading comes first, since refresh() checks the loaded entries against the disk and asks for
    // their thumbnails, which are not stored in the history.
    load();
    refresh();
}

// Defined here because Scan and FolderWatch are only declared in the header, and a unique_ptr
// needs the complete type to delete its object.
ScreenshotStore::~ScreenshotStore() = default;

QString ScreenshotStore::screenshotFolder(const Screenshots &screenshots)
{
    const QStringList folders = screenshots.folders();
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return folders.value(0);
}

QVariantList ScreenshotStore::entryList() const
{
    QVariantList out;
    out.reserve(qsizetype(m_entries.size()));
    for (const ShotEntry &entry : m_entries)
        out << QVariant::fromValue(entry);
    return out;
}

void ScreenshotStore::setLimit(int limit)
{
    // Only the sizes the panel offers, and nothing below one, are ever taken.
    if (limit < 1)
        return;
    // Noted before the limit is overwritten. trim() announces a change only when it drops entries,
    // so a larger limit, or a smaller one the list already fits, is announced below.
    const bool differs = limit != m_limit;
    m_limit = limit;
    m_services.settings.setValue(limitKey, limit);
    trim();
    if (differs)
        Q_EMIT changed();
}

QString ScreenshotStore::displayFolder() const
{
    // The folder is settled once in the constructor, which is what lets the property be CONSTANT.
    return ScreenshotFolder::displayPath(m_folder, m_home);
}

QString ScreenshotStore::historyPath() const
{
    return m_historyFile.path();
}

QImage ScreenshotStore::thumbnail(const QString &id) const
{
    // Text that is no valid id parses to the null id, which no entry carries, so the result is a
    // null image.
    return m_thumbnails.value(QUuid(id));
}

void ScreenshotStore::start()
{
    if (!m_watches.empty())
        return;
    // One folder that can be watched is enough for Watching; NoAccess means that none could be
    // opened.
    const Status status = openWatches() ? Status::Watching : Status::NoAccess;
    if (status != m_status) {
        m_status = status;
        Q_EMIT changed();
    }
}

void ScreenshotStore::stop()
{
    m_pendingScan.cancel();
    m_watches.clear();
    m_watchedFolders.clear();
}

void ScreenshotStore::restart()
{
    // Both lists have to be emptied together: start() returns early while a watch is open, and
    // openWatches() passes over each folder still named in m_watchedFolders.
    m_watches.clear();
    m_watchedFolders.clear();
    start();
}

bool ScreenshotStore::openWatches()
{
    // Every screenshot folder that is there now; one made later (GNOME makes Pictures/Screenshots
    // at the first shot) is taken at the next scan.
    for (const QString &folder : std::as_const(m_folders)) {
        if (m_watchedFolders.contains(folder))
            continue;
        QDir dir(folder);
        if (!dir.exists() || !dir.isReadable())
            continue;
        // A folder is noted as watched only after its watch has opened, so one that failed is
        // tried again at the next call.
        auto watch = m_services.folderWatcher.watch(folder, [this] { scheduleScan(); });
        if (!watch)
            continue;
        m_watches.push_back(std::move(watch));
        m_watchedFolders << folder;
    }
    return !m_watches.empty();
}

void ScreenshotStore::scheduleScan()
{
    // The newest call takes the single m_pendingScan slot, which is the one stop() cancels.
    m_pendingScan = m_services.scheduler.after(debounce, [this] { scan(); });
}

void ScreenshotStore::scan()
{
    refresh();
    // Does nothing once the store has been stopped. Watches are opened before the listing below,
    // so shots already lying in a newly made folder are found in this same scan.
    if (!m_watches.empty())
        openWatches();

    // With a slack of one second, a store started at 12:00:00.000 takes files created from
    // 11:59:59.000 on.
    const qint64 earliest = m_startedAt.toMSecsSinceEpoch() - qint64(createdSlack * 1000.0);
    std::vector<Candidate> candidates;
    for (const QString &folder : std::as_const(m_watchedFolders)) {
        const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
        for (const auto &[name, inode] : fileEntries(folder, false)) {
            // Cheapest tests first: the name, then the file system, then the file's contents.
            const qsizetype dot = name.lastIndexOf(u'.');
            if (dot < 0 || !imageExtensions.contains(name.mid(dot + 1).toLower()))
                continue;
            const QString path = prefix + name;
            const std::optional<QDateTime> created = m_services.screenshots.created(path);
            if (!created || created->toMSecsSinceEpoch() < earliest || !isRegularFile(path))
                continue;
            const std::optional<FileId> identity = m_services.screenshots.identity(path);
            // The identity is only checked here and is added to m_seen in take(). A file that
            // never settles therefore stays open to a later scan, and two overlapping scans may
            // hold the same candidate.
            if (!identity || m_seen.contains(*identity) || !m_services.screenshots.isScreenshot(path))
                continue;
            candidates.push_back({path, *created});
        }
    }
    if (candidates.empty())
        return;
    // Creation times are kept to the millisecond: shots made within one are taken in name order
    // (screenshot names count up), not in the folder's listing order, which is arbitrary.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.created != b.created ? a.created < b.created : a.path < b.path;
    });
    auto scan = std::make_unique<Scan>();
    scan->candidates = std::move(candidates);
    // The list owns the scan through a unique_ptr, so this pointer stays good when others are
    // added or removed. step() may finish and delete the scan before it returns, so nothing may
    // use the pointer afterwards.
    Scan *running = scan.get();
    m_scans.push_back(std::move(scan));
    step(running);
}

// Works through the candidates one at a time and returns whenever it has to wait; the scheduled
// call then re-enters with the same index and counters. A slow file thus holds back the later ones
// of its own scan, but not other scans.
void ScreenshotStore::step(Scan *scan)
{
    while (scan->index < scan->candidates.size()) {
        const QString &path = scan->candidates[scan->index].path;
        const QFileInfo info(path);
        const bool readable = info.exists() && info.isFile();
        const qint64 size = readable ? info.size() : -1;
        // After 20 readings, about five seconds, the file is given up for this scan. One that has
        // vanished is skipped at once.
        if (readable && scan->reading < stableReadings) {
            ++scan->reading;
            // Two readings in a row, a quarter of a second apart, must agree on a size above zero.
            // Sizes of 0, 0, 4096, 9000, 9000 lead to a take at the fifth reading; an empty file
            // is never taken.
            if (scan->reading >= 2 && size >= 1 && size == scan->lastSize) {
                take(path);
            } else {
                scan->lastSize = size;
                scan->next = m_services.scheduler.after(stableInterval, [this, scan] { step(scan); });
                return;
            }
        }
        // Taken, gone, or never settled: a later scan looks at a file not taken again.
        ++scan->index;
        scan->reading = 0;
        scan->lastSize = -1;
    }
    // Deletes the scan, so it has to be the last use of the pointer.
    finishScan(scan);
}

void ScreenshotStore::finishScan(Scan *scan)
{
    const auto it = std::find_if(m_scans.begin(), m_scans.end(), [scan](const auto &s) { return s.get() == scan; });
    if (it != m_scans.end())
        m_scans.erase(it);
}

void ScreenshotStore::take(const QString &path)
{
    // A scan that ran during the wait may have taken it.
    const std::optional<FileId> identity = m_services.screenshots.identity(path);
    if (!identity || m_seen.contains(*identity))
        return;
    // Identities are never removed from m_seen, so a shot that later drops off the list is not
    // taken again while this store lives.
    m_seen.insert(*identity);
    ShotEntry entry{QUuid::createUuid(), path, ShotBookmark{path, *identity}.encoded(), fileID(*identity),
                    m_services.clock.now()};
    const QUuid id = entry.id;
    // New entries go in front, and trim() relies on this order when it cuts from the end.
    m_entries.insert(m_entries.begin(), std::move(entry));
    trim();
    save();
    Q_EMIT changed();
    // Attempt 0 allows the retries. The request comes after trim() because requestThumbnail()
    // looks the id up in the list.
    requestThumbnail(id, 0);
}

void ScreenshotStore::trim()
{
    if (int(m_entries.size()) <= m_limit)
        return;
    // The oldest entries are at the end and go first: with a limit of 10, the eleventh is dropped.
    // Their thumbnails go with them, but the files themselves stay on disk.
    m_entries.resize(size_t(m_limit));
    QSet<QUuid> kept;
    for (const ShotEntry &entry : m_entries)
        kept.insert(entry.id);
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();)
        it = kept.contains(it.key()) ? std::next(it) : m_thumbnails.erase(it);
    save();
    Q_EMIT changed();
}

std::optional<ShotEntry> ScreenshotStore::entry(int position)
{
    // The position counts in the refreshed list: if the first entry's file is gone, position 0
    // gives the one that came after it.
    refresh();
    if (position < 0 || position >= int(m_entries.size()))
        return std::nullopt;
    return m_entries[size_t(position)];
}

std::optional<QString> ScreenshotStore::resolve(const ShotBookmark &bookmark, const QString &lastPath,
                                                FolderIndex &index) const
{
    // A path with no file has no identity and so never matches. Another file that has taken over
    // the old name has a different identity, and the search goes on.
    const auto matches = [&](const QString &path) {
        return m_services.screenshots.identity(path) == bookmark.identity;
    };
    // The two known paths are tried first, as they need no folder listing.
    if (matches(lastPath))
        return lastPath;
    if (bookmark.path != lastPath && matches(bookmark.path))
        return bookmark.path;
    // Renamed or moved: the file with this identity in the entry's folder or a watched one. Each
    // folder is listed once per refresh, however many entries moved.
    QStringList folders{QFileInfo(lastPath).absolutePath(), QFileInfo(bookmark.path).absolutePath()};
    folders += m_watchedFolders;
    folders += m_folders;
    folders.removeDuplicates();
    for (const QString &folder : std::as_const(folders)) {
        auto it = index.find(folder);
        if (it == index.end()) {
            // The listing names each entry's inode: only a name with the inode is looked at closer.
            QMultiHash<quint64, QString> files;
            const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
            // Hidden names are included here, unlike in scan(), so a shot renamed to start with a
            // dot is still followed.
            for (const auto &[name, inode] : fileEntries(folder, true))
                files.insert(inode, prefix + name);
            it = index.insert(folder, files);
        }
        // Several names can share an inode number, such as hard links or files on different
        // devices, so each is checked against the full identity. Equal keys lie next to each other
        // in a QMultiHash, so the loop ends at the first other key.
        for (auto found = it->constFind(bookmark.identity.inode); found != it->constEnd() && found.key() == bookmark.identity.inode;
             ++found) {
            if (matches(*found))
                return *found;
        }
    }
    return std::nullopt;
}

std::optional<QString> ScreenshotStore::url(const ShotEntry &entry) const
{
    // A fresh index for each call means the answer never rests on an old listing; refresh() shares
    // one among its entries instead.
    FolderIndex index;
    return liveFile(entry, index);
}

std::optional<QString> ScreenshotStore::liveFile(const ShotEntry &entry, FolderIndex &index) const
{
    const std::optional<ShotBookmark> bookmark = ShotBookmark::decode(entry.bookmark);
    if (!bookmark)
        return std::nullopt;
    const std::optional<QString> path = resolve(*bookmark, entry.path, index);
    // A file that still exists but lies in a Trash counts as gone.
    if (!path || !QFileInfo::exists(*path) || isInTrash(*path))
        return std::nullopt;
    return path;
}

QString ScreenshotStore::currentPath(const QString &id) const
{
    const QUuid uuid(id);
    for (const ShotEntry &entry : m_entries) {
        if (entry.id == uuid)
            return url(entry).value_or(QString());
    }
    return {};
}

void ScreenshotStore::refresh()
{
    bool changedList = false;
    std::vector<ShotEntry> kept;
    kept.reserve(m_entries.size());
    FolderIndex index;
    for (ShotEntry &entry : m_entries) {
        // An entry whose bookmark cannot be decoded also gives nothing here, and is dropped like
        // one whose file has gone.
        const std::optional<QString> path = liveFile(entry, index);
        if (!path) {
            changedList = true;
            continue;
        }
        if (*path != entry.path) {
            // Only the path follows the move. The bookmark keeps the path and identity from when
            // the shot was taken, so later searches still match the same file.
            entry.path = *path;
            changedList = true;
        }
        kept.push_back(entry);
    }
    // The history is written and the change announced only when something differs, so a refresh
    // that finds all in place costs no write.
    if (changedList) {
        m_entries = std::move(kept);
        save();
        Q_EMIT changed();
    }
    for (const ShotEntry &entry : m_entries) {
        // Attempt -1 asks for a single decode without timed retries; a picture that cannot be read
        // is tried again at the next refresh.
        if (!m_thumbnails.contains(entry.id))
            requestThumbnail(entry.id, -1);
    }
}

QString ScreenshotStore::fileID(const FileId &identity)
{
    // The device number as stat(2) gives it, written as a signed 32-bit number.
    const dev_t device = makedev(unsigned(identity.device >> 32), unsigned(identity.device & 0xffffffffu));
    // The stored device has the major number in its upper 32 bits and the minor in its lower ones.
    // With glibc, major 8, minor 1 and inode 77 give "2049:77"; a device number with its 32nd bit
    // set comes out negative.
    return QString::number(qint32(quint32(device))) + QLatin1Char(':') + QString::number(identity.inode);
}

bool ScreenshotStore::isInTrash(const QString &path) const
{
    return FreedesktopTrash::isInTrash(path, m_trashHome);
}

namespace {
std::optional<ShotEntry> entryFrom(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue bookmark = object.value(QStringLiteral("bookmark"));
    const QJsonValue fileID = object.value(QStringLiteral("fileID"));
    const QJsonValue added = object.value(QStringLiteral("added"));
    // The bound on "added" keeps the conversion to milliseconds within 64 bits: 1e11 seconds
    // become 1e14 milliseconds.
    if (!value.isObject() || !id.isString() || !path.isString() || !bookmark.isString() || !fileID.isString()
        || !added.isDouble() || !std::isfinite(added.toDouble()) || std::abs(added.toDouble()) > 1e11)
        return std::nullopt;
    const QUuid uuid(id.toString());
    // Strict decoding refuses damaged Base64, where the lenient form would skip the bad characters
    // and return other bytes.
    const auto bytes = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (uuid.isNull() || !bytes)
        return std::nullopt;
    // For example, 86400.5 becomes 2001-01-02 00:00:00.500 UTC.
    return ShotEntry{uuid, path.toString(), *bytes, fileID.toString(), referenceDate.addMSecs(qint64(added.toDouble() * 1000.0))};
}
}

void ScreenshotStore::load()
{
    // An entry that does not read costs only itself; the file, which holds it, is set aside at
    // the next save instead of being written over.
    const QList<ShotEntry> entries = m_historyFile.readArray<ShotEntry>(entryFrom);
    m_entries.assign(entries.cbegin(), entries.cend());
    // Marks the remembered shots as seen, so that a scan does not add them a second time.
    for (const ShotEntry &entry : m_entries) {
        if (const auto bookmark = ShotBookmark::decode(entry.bookmark))
            m_seen.insert(bookmark->identity);
    }
}

void ScreenshotStore::save()
{
    // Keys in the order the history has always had, compact, each "/" written as "\/".
    QByteArray out = "[";
    // The objects are put together by hand because QJsonObject would sort the keys by name.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const ShotEntry &entry = m_entries[i];
        if (i)
            out += ',';
        out += "{\"id\":" + jsonScalar(entry.idText());
        out += ",\"path\":" + jsonScalar(entry.path);
        out += ",\"bookmark\":" + jsonScalar(QString::fromLatin1(entry.bookmark.toBase64()));
        out += ",\"fileID\":" + jsonScalar(entry.fileID);
        out += ",\"added\":" + jsonScalar(double(referenceDate.msecsTo(entry.added)) / 1000.0);
        out += '}';
    }
    out += ']';
    // Can safely run over the whole text, as a slash occurs only inside the string values.
    // "/a/b.png" is stored as "\/a\/b.png", which a JSON reader turns back into the same path.
    out.replace("/", "\\/");
    m_historyFile.write(out);
}

void ScreenshotStore::requestThumbnail(const QUuid &id, int attempt)
{
    // Keeps it to one decode at a time for each entry, though refresh() and the retry timers may
    // both ask.
    if (m_thumbnailsInFlight.contains(id))
        return;
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&id](const ShotEntry &e) { return e.id == id; });
    if (it == m_entries.end())
        return;
    // Looks for the file anew, since it may have moved since the last refresh, and falls back to
    // the last known path. The lambda takes a copy of the path because it runs on another thread.
    const QString path = url(*it).value_or(it->path);
    m_thumbnailsInFlight.insert(id);
    m_thumbnailWorker.run(this, [path] { return decodeThumbnail(path); },
                          [this, id, attempt](const QImage &image) { thumbnailMade(id, image, attempt); });
}

void ScreenshotStore::thumbnailMade(const QUuid &id, const QImage &image, int attempt)
{
    // Cleared before the early returns; an id left in the set would have its later requests
    // refused.
    m_thumbnailsInFlight.remove(id);
    const bool present =
        std::any_of(m_entries.begin(), m_entries.end(), [&id](const ShotEntry &e) { return e.id == id; });
    // The entry may have been trimmed while its picture was being decoded; the image is then
    // dropped, not stored for an id that is no longer listed.
    if (!present || m_thumbnails.contains(id))
        return;
    if (!image.isNull()) {
        m_thumbnails.insert(id, image);
        Q_EMIT changed();
        return;
    }
    // After a scan a fresh file may not be readable yet: a few tries, further and further apart.
    if (attempt < 0 || attempt >= int(thumbnailRetries.size()))
        return;
    // Clears out calls that have already run, so the list does not grow with each retry.
    m_retries.remove_if([](const ScheduledCall &call) { return !call.isActive(); });
    m_retries.push_back(m_services.scheduler.after(thumbnailRetries[size_t(attempt)], [this, id, attempt] {
        requestThumbnail(id, attempt + 1);
    }));
}
