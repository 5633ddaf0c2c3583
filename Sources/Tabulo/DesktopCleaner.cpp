#include "DesktopCleaner.h"

#include "AppCatalog.h"
#include "Clock.h"
#include "FileMover.h"
#include "FolderWatcher.h"
#include "Paths.h"
#include "Platform.h"
#include "RuleStore.h"
#include "SettingsStore.h"
#include "Trash.h"

#include <QLocale>
#include <QDir>
#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>

namespace {
const QString trashSettingKey = QStringLiteral("TrashInstalledInstallers");
const QString sourceSettingKey = QStringLiteral("SourceFolderPath");
constexpr double debounceSeconds = 0.4;
constexpr qint64 largestDesktopEntry = 256 * 1024;
// "report 2.pdf": a taken name gets a space and a number.
const QByteArray numberSeparator = QByteArrayLiteral(" ");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString display(const QByteArray &path)
{
    return QFile::decodeName(path);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Birth time where the file system keeps one, else nothing.
std::optional<qint64> birthNs(const QByteArray &path)
{
    struct statx stx {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &stx) != 0 || !(stx.stx_mask & STATX_BTIME))
        return std::nullopt;
    return qint64(stx.stx_btime.tv_sec) * 1000000000LL + stx.stx_btime.tv_nsec;
}

// When a desktop entry came to its folder: its birth time, else the last change of its inode
// (which a rename into the folder sets too).
std::optional<qint64> addedNs(const QByteArray &path)
{
    if (const auto born = birthNs(path))
        return born;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
}

struct DesktopEntry
{
    QString name;
    bool isApplication = false;
    bool hidden = false;
};

// The keys of the "[Desktop Entry]" group that tell whether it is an installed application.
std::optional<DesktopEntry> readDesktopEntry(const QByteArray &path)
{
    QFile file(display(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestDesktopEntry)
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            if (inGroup)
                break;
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inGroup || line.startsWith('#') || eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "Type")
            entry.isApplication = value == "Application";
        else if (key == "Name")
            entry.name = QString::fromUtf8(value);
        else if (key == "Hidden")
            entry.hidden = value == "true";
    }
    return entry;
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

const QSet<QString> &stopWords()
{
    static const QSet<QString> words{
        QStringLiteral("mac"), QStringLiteral("macos"), QStringLiteral("osx"), QStringLiteral("darwin"),
        QStringLiteral("universal"), QStringLiteral("arm64"), QStringLiteral("aarch64"), QStringLiteral("x64"),
        QStringLiteral("x86"), QStringLiteral("amd64"), QStringLiteral("intel"), QStringLiteral("apple"),
        QStringLiteral("silicon"), QStringLiteral("installer"), QStringLiteral("install"), QStringLiteral("setup"),
        QStringLiteral("latest"), QStringLiteral("release"), QStringLiteral("stable"), QStringLiteral("dmg"),
        QStringLiteral("pkg"),
    };
    return words;
}

char32_t firstScalar(QStringView cluster)
{
    if (cluster.size() >= 2 && cluster.at(0).isHighSurrogate() && cluster.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(cluster.at(0), cluster.at(1));
    return cluster.at(0).unicode();
}

bool isNumberScalar(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWordScalar(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) || isNumberScalar(c);
}

// A word split into its user-perceived characters.
using Word = QList<QString>;

bool droppedFromInstaller(const Word &word)
{
    const QString text = word.join(QString());
    if (stopWords().contains(text) || text == QLatin1String("64bit"))
        return true;
    const auto number = [](const QString &c) { return isNumberScalar(firstScalar(c)); };
    if (std::all_of(word.begin(), word.end(), number))
        return true;
    const bool versionLike = word.size() >= 2
        && (word.first() == QLatin1String("v") || word.first() == QLatin1String("b"))
        && std::all_of(word.begin() + 1, word.end(), number);
    return versionLike;
}

// Stable sort by the last path component, as a file browser lists names: case ignored, accents
// kept, numbers by value, in the user's language (the root order under the C locale). Sort keys
// are made once per item.
template<typename T, typename PathOf>
void sortByNameOf(QList<T> &items, PathOf pathOf)
{
    if (items.size() < 2)
        return;
    UErrorCode error = U_ZERO_ERROR;
    const QLocale locale;
    const QByteArray language = locale.language() == QLocale::C ? QByteArray() : locale.bcp47Name().toLatin1();
    std::unique_ptr<UCollator, decltype(&ucol_close)> collator(ucol_open(language.constData(), &error), ucol_close);
    if (U_FAILURE(error))
        return;
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &error);
    ucol_setStrength(collator.get(), UCOL_SECONDARY);

    std::vector<QByteArray> keys;
    keys.reserve(size_t(items.size()));
    QByteArray key(256, Qt::Uninitialized);
    for (const T &item : std::as_const(items)) {
        const QString name = display(FileMover::fileName(pathOf(item)));
        const auto text = reinterpret_cast<const UChar *>(name.utf16());
        int32_t length = ucol_getSortKey(collator.get(), text, int32_t(name.size()),
                                         reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
        if (length > key.size()) {
            key.resize(length);
            length = ucol_getSortKey(collator.get(), text, int32_t(name.size()), reinterpret_cast<uint8_t *>(key.data()),
                                     int32_t(key.size()));
        }
        keys.push_back(key.left(length));
    }
    std::vector<qsizetype> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : order)
        sorted.append(std::move(items[i]));
    items = std::move(sorted);
}
}

int DesktopCleaner::Scan::total() const
{
    int n = int(installed.size());
    for (const Group &group : groups)
        n += int(group.files.size());
    return n;
}

DesktopCleaner::DesktopCleaner(RuleStore &rules, std::optional<QString> source, SettingsStore &defaults,
                               QString supportDirectory, Platform &platform, std::optional<QStringList> appFolders,
                               QObject *parent)
    : QObject(parent)
    , m_rules(rules)
    , m_defaults(defaults)
    , m_supportDirectory(std::move(supportDirectory))
    , m_paths(platform.paths())
    , m_scheduler(platform.scheduler())
    , m_clock(platform.clock())
    , m_folderWatcher(platform.folderWatcher())
    , m_trash(platform.trash())
    , m_appCatalog(platform.appCatalog())
    , m_appFolders(appFolders.value_or(platform.appCatalog().applicationFolders()))
    , m_stats(defaults, platform.clock())
    , m_journal(m_supportDirectory)
{
    m_trashesInstalledInstallers = m_defaults.boolValue(trashSettingKey, false);

    const QString home = m_paths.userFolder(Paths::UserFolder::Home);
    if (source)
        m_source = QDir::cleanPath(*source);
    else if (m_defaults.value(sourceSettingKey).isString())
        m_source = SortRule::expandTilde(m_defaults.string(sourceSettingKey), home);
    else
        m_source = QDir::cleanPath(m_paths.userFolder(Paths::UserFolder::Desktop));
    m_rules.setSource(m_source);

    // A clean cut short is recovered here when no other process is busy with the record.
    const CleanJournal::Lock lock = m_journal.lock(0);
    m_lastClean = m_journal.load(lock);

    m_seenRules = m_rules.rules();
    connect(&m_rules, &RuleStore::changed, this, [this] {
        if (m_rules.rules() == m_seenRules)
            return; // only its source moved
        m_seenRules = m_rules.rules();
        m_ruleRescan = m_scheduler.after(0, [this] { rescan(); });
    });
}

DesktopCleaner::~DesktopCleaner() = default;

void DesktopCleaner::setTrashesInstalledInstallers(bool on)
{
    m_trashesInstalledInstallers = on;
    Q_EMIT changed();
    m_defaults.setValue(trashSettingKey, on);
    rescan();
}

// ---- scan

const QSet<QString> &DesktopCleaner::installerExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                          QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("appimage"),
                                          QStringLiteral("flatpakref")};
    return extensions;
}

std::optional<QString> DesktopCleaner::installerApp(const QByteArray &path, const QString &extension,
                                                    std::optional<AppTable> &apps) const
{
    // The table is made at the first installer of a scan, and only then.
    if (!apps)
        apps = installedApps(m_appFolders);
    std::optional<QString> package;
    if (extension == QLatin1String("deb") || extension == QLatin1String("rpm")
        || extension == QLatin1String("flatpakref"))
        package = m_appCatalog.packageName(display(path));
    return installedApp(path, *apps, package);
}

void DesktopCleaner::rescan()
{
    const QByteArray sourcePath = native(m_source);
    DIR *dir = ::opendir(sourcePath.constData());
    if (!dir) {
        m_scan = Scan{};
        m_status = Status::noAccess();
        Q_EMIT changed();
        return;
    }

    // The first rule, in rule order, that holds an extension takes its files.
    const QList<SortRule> rules = m_rules.rules();
    QHash<QString, qsizetype> ruleOf;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        for (const QString &ext : rules.at(i).extensions)
            if (!ruleOf.contains(ext))
                ruleOf.insert(ext, i);
    }
    // Whether each rule moves files away: its folder is usable and is not the source itself.
    std::vector<bool> moves(size_t(rules.size()));
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const auto destination = m_rules.destination(rules.at(i));
        moves[size_t(i)] = destination && *destination != m_source;
    }

    QList<QList<QByteArray>> files(rules.size());
    QList<InstalledInstaller> installed;
    std::optional<AppTable> apps;
    int kept = 0;
    int other = 0;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue; // hidden, and "." and ".."
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_LNK) {
            ++other; // also a link to a folder
            continue;
        }
        if (type == DT_DIR)
            continue; // a folder: not loose, not counted

        const QByteArray path = joined(sourcePath, name);
        const QString ext = display(FileMover::extension(name)).toLower();
        if (installerExtensions().contains(ext)) {
            if (const auto app = installerApp(path, ext, apps)) {
                if (m_trashesInstalledInstallers) {
                    installed.append({path, *app});
                    continue;
                }
                ++kept;
            }
        }
        const auto rule = ruleOf.constFind(ext);
        if (rule == ruleOf.constEnd() || !moves[size_t(*rule)])
            ++other;
        else
            files[*rule].append(path);
    }
    ::closedir(dir);

    Scan scan;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        sortByName(files[i]);
        scan.groups.append({rules.at(i), std::move(files[i])});
    }
    sortByNameOf(installed, [](const InstalledInstaller &i) -> const QByteArray & { return i.path; });
    scan.installed = std::move(installed);
    scan.installedButKept = kept;
    scan.other = other;

    m_scan = std::move(scan);
    if (m_status.kind == Status::Kind::NoAccess)
        m_status = Status::idle();
    if (!m_watch)
        startWatching();
    Q_EMIT changed();
}

void DesktopCleaner::sortByName(QList<QByteArray> &paths)
{
    sortByNameOf(paths, [](const QByteArray &path) -> const QByteArray & { return path; });
}

// ---- installer matching

QString DesktopCleaner::matchKey(const QString &name, bool isInstaller)
{
    const QString lower = name.toLower();
    QList<Word> words;
    Word current;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    while (finder.toNextBoundary() > 0) {
        const qsizetype end = finder.position();
        const QString cluster = lower.mid(start, end - start);
        start = end;
        if (isWordScalar(firstScalar(cluster))) {
            current << cluster;
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        words << current;

    QString key;
    for (const Word &word : std::as_const(words)) {
        if (isInstaller && droppedFromInstaller(word))
            continue;
        key += word.join(QString());
    }
    return key;
}

DesktopCleaner::AppTable DesktopCleaner::installedApps(const QStringList &folders)
{
    AppTable table;
    for (const QString &folder : folders) {
        const QByteArray folderPath = native(folder);
        DIR *dir = ::opendir(folderPath.constData());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray file(entry->d_name);
            if (file.startsWith('.') || !file.endsWith(".desktop") || file.size() == 8)
                continue;
            const QByteArray path = joined(folderPath, file);
            const auto added = addedNs(path);
            const auto desktopEntry = readDesktopEntry(path);
            if (!added || !desktopEntry || !desktopEntry->isApplication || desktopEntry->hidden)
                continue;
            const QString id = display(file.chopped(8));
            const QString name = desktopEntry->name.isEmpty() ? id : desktopEntry->name;
            // An entry is known by its id ("org.mozilla.firefox") and by the name it shows.
            for (const QString &key : {matchKey(id, false), matchKey(name, false)}) {
                if (graphemeCount(key) < 3)
                    continue;
                const auto known = table.constFind(key);
                if (known == table.constEnd() || known->addedNs < *added)
                    table.insert(key, {name, *added});
            }
        }
        ::closedir(dir);
    }
    return table;
}

std::optional<QString> DesktopCleaner::installedApp(const QByteArray &installer, const AppTable &apps,
                                                    const std::optional<QString> &packageName)
{
    const QString name = packageName.value_or(display(FileMover::baseName(FileMover::fileName(installer))));
    const QString key = matchKey(name, true);
    if (graphemeCount(key) < 3)
        return std::nullopt;
    const auto app = apps.constFind(key);
    if (app == apps.constEnd())
        return std::nullopt;
    // Without a birth time the file cannot be older than the app, so it never matches.
    const qint64 created = birthNs(installer).value_or(std::numeric_limits<qint64>::max());
    if (app->addedNs >= created)
        return app->name;
    return std::nullopt;
}

// ---- source folder and watcher

void DesktopCleaner::setSource(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (clean == m_source)
        return;
    m_source = clean;
    m_rules.setSource(clean);
    m_defaults.setValue(sourceSettingKey, SortRule::tildePath(clean, m_paths.userFolder(Paths::UserFolder::Home)));
    m_watch.reset();
    m_status = Status::idle();
    Q_EMIT changed();
    rescan();
}

DesktopCleaner::SourceKind DesktopCleaner::sourceKind() const
{
    const auto is = [this](Paths::UserFolder folder) { return QDir::cleanPath(m_paths.userFolder(folder)) == m_source; };
    if (is(Paths::UserFolder::Desktop))
        return SourceKind::Desktop;
    if (is(Paths::UserFolder::Downloads))
        return SourceKind::Downloads;
    if (is(Paths::UserFolder::Documents))
        return SourceKind::Documents;
    return SourceKind::Other;
}

void DesktopCleaner::startWatching()
{
    // A folder that cannot be watched is tried again at the next successful scan.
    m_watch = m_folderWatcher.watch(m_source, [this] { scheduleRescan(); });
}

void DesktopCleaner::stopWatching()
{
    m_watch.reset();
}

void DesktopCleaner::scheduleRescan()
{
    // A burst of events gives one scan, debounceSeconds after its last event.
    m_pendingRescan = m_scheduler.after(debounceSeconds, [this] { rescan(); });
}

// ---- clean and undo

void DesktopCleaner::refreshRecord(const CleanJournal::Lock &lock)
{
    // The other app (suite or stand-alone) cleaned or undid since this one last looked, or a clean
    // was cut short: the disk holds the record that counts.
    if (m_journal.changedElsewhere(lock))
        m_lastClean = m_journal.load(lock);
}

void DesktopCleaner::clean()
{
    rescan();
    if (m_status.kind == Status::Kind::NoAccess || m_scan.total() < 1)
        return;
    const CleanJournal::Lock lock = m_journal.lock(lockWaitSeconds);
    if (!lock.held())
        return; // the other app is busy with the record; nothing was touched
    refreshRecord(lock);

    const Scan scan = m_scan;
    const QByteArray sourcePath = native(m_source);
    CleanRecord record;
    record.source = sourcePath;
    int failed = 0;
    int trashed = 0;
    int index = 0;
    // Journalled before the first move, so a clean cut short can still be undone.
    m_journal.begin(m_clock.now(), sourcePath);

    for (const InstalledInstaller &installer : scan.installed) {
        // The Trash takes text paths; a name that is not valid UTF-8 cannot reach it.
        const QString path = display(installer.path);
        std::optional<QString> inTrash;
        if (native(path) == installer.path) {
            m_journal.noteTrash(index, installer.path);
            inTrash = m_trash.moveToTrash(path);
        }
        if (!inTrash) {
            ++failed;
            continue;
        }
        const QByteArray to = native(*inTrash);
        const auto identity = FileIdentity::of(to);
        m_journal.noteDone(index++, to, identity);
        record.moves.append({installer.path, to, identity});
        ++trashed;
    }

    for (const Group &group : scan.groups) {
        if (group.files.isEmpty())
            continue;
        const auto destination = m_rules.destination(group.rule);
        if (!destination) {
            failed += int(group.files.size());
            continue;
        }
        const QByteArray folder = native(*destination);
        struct stat st {};
        if (::stat(folder.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                failed += int(group.files.size()); // a file holds the folder's name
                continue;
            }
        } else {
            m_journal.noteFolder(folder);
            if (!QDir().mkpath(*destination)) {
                failed += int(group.files.size());
                continue;
            }
            record.createdFolders.append(folder);
        }
        for (const QByteArray &file : group.files) {
            const QByteArray name = FileMover::fileName(file);
            bool moved = false;
            // Taken names are skipped, also one taken between the look and the move.
            for (int attempt = 0; attempt < 100; ++attempt) {
                const QByteArray target = FileMover::uniqueDestination(name, folder, numberSeparator);
                m_journal.noteMove(index, file, target);
                const FileMover::Outcome outcome = FileMover::move(file, target);
                if (outcome == FileMover::Outcome::TargetExists)
                    continue;
                if (outcome == FileMover::Outcome::Moved) {
                    const auto identity = FileIdentity::of(target);
                    m_journal.noteDone(index++, target, identity);
                    record.moves.append({file, target, identity});
                    moved = true;
                }
                break;
            }
            if (!moved)
                ++failed;
        }
    }

    if (!record.moves.isEmpty()) {
        record.date = m_clock.now();
        m_lastClean = record;
        m_journal.save(m_lastClean);
        m_stats.record(record.moves.size());
    } else {
        m_journal.abandon();
    }
    m_status = Status::cleaned(int(record.moves.size()) - trashed, failed, trashed);
    Q_EMIT changed();
    rescan();
}

namespace {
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

void DesktopCleaner::undo()
{
    const CleanJournal::Lock lock = m_journal.lock(lockWaitSeconds);
    if (!lock.held())
        return;
    refreshRecord(lock);
    if (!m_lastClean)
        return;

    CleanRecord remaining = *m_lastClean;
    remaining.moves.clear();
    remaining.createdFolders.clear();
    int restored = 0;
    int failed = 0;
    const QList<CleanMove> &moves = m_lastClean->moves;
    for (auto move = moves.crbegin(); move != moves.crend(); ++move) {
        bool back = false;
        if (!FileMover::exists(move->to)) {
            // Gone from where the clean put it: put back already (an undo cut short, or by
            // hand), or moved, deleted, or on a volume that is not there now.
            back = isBack(*move);
        } else if (!move->identity || FileIdentity::of(move->to) == move->identity) {
            // Only the very file the clean moved goes back; the name of a new one is no proof.
            back = FileMover::moveToFreeName(move->to, FileMover::folderOf(move->from),
                                             FileMover::fileName(move->from), numberSeparator)
                       .has_value();
        }
        if (back) {
            ++restored;
            m_trash.forgetRestored(display(move->to));
        } else {
            ++failed;
            remaining.moves.prepend(*move); // kept for a later undo
        }
    }
    undoFolders(remaining, m_lastClean->createdFolders);

    if (remaining.moves.isEmpty())
        m_lastClean.reset();
    else
        m_lastClean = remaining;
    m_journal.save(m_lastClean);
    m_status = Status::undone(restored, failed);
    Q_EMIT changed();
    rescan();
}

void DesktopCleaner::undoFolders(CleanRecord &remaining, const QList<QByteArray> &folders)
{
    // Deepest first, so a folder made inside another one is gone before its parent is looked at.
    QList<QByteArray> order = folders;
    std::stable_sort(order.begin(), order.end(),
                     [](const QByteArray &a, const QByteArray &b) { return a.count('/') > b.count('/'); });
    for (const QByteArray &folder : std::as_const(order)) {
        const auto names = namesIn(folder);
        if (!names) {
            if (FileMover::exists(folder))
                remaining.createdFolders.prepend(folder);
            continue;
        }
        const bool onlyHidden = std::all_of(names->begin(), names->end(), [](const QByteArray &n) { return n.startsWith('.'); });
        bool gone = false;
        if (names->isEmpty())
            gone = ::rmdir(folder.constData()) == 0;
        else if (onlyHidden)
            // Hidden files may still be the user's: the folder goes to the Trash, not away.
            gone = m_trash.moveToTrash(display(folder)).has_value();
        if (!gone)
            remaining.createdFolders.prepend(folder);
    }
    // Kept in their original order.
    QList<QByteArray> kept;
    for (const QByteArray &folder : folders) {
        if (remaining.createdFolders.contains(folder))
            kept << folder;
    }
    remaining.createdFolders = kept;
}
