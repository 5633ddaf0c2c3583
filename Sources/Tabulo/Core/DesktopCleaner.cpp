#include "DesktopCleaner.h"

#include "CleanTask.h"
#include "Clock.h"
#include "FileMover.h"
#include "PathBytes.h"
#include "FolderWatcher.h"
#include "Paths.h"
#include "Platform.h"
#include "RuleStore.h"
#include "SettingsStore.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/ucol.h>

namespace {
const QString trashSettingKey = QStringLiteral("TrashInstalledInstallers");
const QString sourceSettingKey = QStringLiteral("SourceFolderPath");
constexpr double debounceSeconds = 0.4;

using PathBytes::display;
using PathBytes::joined;
using PathBytes::native;

// The bounds of a record of the folder it names (see DesktopCleaner::bounds).
CleanJournal::BoundsFor boundsFrom(RecordBounds base)
{
    return [base = std::move(base)](const std::optional<QByteArray> &recordSource) {
        RecordBounds bounds = base;
        if (recordSource)
            bounds.source = *recordSource;
        return bounds;
    };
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
                               CleanerWorker::Mode worker, QObject *parent)
    : QObject(parent)
    , m_rules(rules)
    , m_defaults(defaults)
    , m_supportDirectory(std::move(supportDirectory))
    , m_paths(platform.paths())
    , m_scheduler(platform.scheduler())
    , m_clock(platform.clock())
    , m_folderWatcher(platform.folderWatcher())
    , m_trash(platform.trash())
    , m_matcher(platform.appCatalog(), std::move(appFolders))
    , m_stats(defaults, platform.clock())
    , m_journal(m_supportDirectory)
    , m_worker(worker)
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

    // A clean cut short is recovered here when no other process is busy with the record (that
    // one recovers it itself).
    auto lock = std::make_shared<CleanJournal::Lock>(m_journal.tryLock());
    m_worker.run(this, [this, lock, boundsFor = boundsFrom(bounds(std::nullopt))] {
        const auto loaded = m_journal.load(*lock, boundsFor, m_trash);
        return [this, record = loaded.record] {
            if (m_busy)
                return; // a clean or undo already read the record anew
            m_lastClean = record;
            Q_EMIT changed();
        };
    });

    m_seenRules = m_rules.rules();
    connect(&m_rules, &RuleStore::changed, this, [this] {
        if (m_rules.rules() == m_seenRules)
            return; // only its source moved
        m_seenRules = m_rules.rules();
        m_ruleRescan = m_scheduler.after(0, [this] { rescan(); });
    });
}

DesktopCleaner::~DesktopCleaner()
{
    m_lockRetry.cancel();
    m_worker.waitForIdle();
}

void DesktopCleaner::setTrashesInstalledInstallers(bool on)
{
    m_trashesInstalledInstallers = on;
    Q_EMIT changed();
    m_defaults.setValue(trashSettingKey, on);
    rescan();
}

// ---- scan

DesktopCleaner::ScanRequest DesktopCleaner::scanRequest() const
{
    ScanRequest request{m_source, m_rules.rules(), {}, m_trashesInstalledInstallers};
    for (const SortRule &rule : std::as_const(request.rules))
        request.destinations << m_rules.destination(rule);
    return request;
}

void DesktopCleaner::rescan()
{
    m_worker.run(this, [this, request = scanRequest()] {
        return [this, source = request.source, result = scanFolder(request, m_matcher)] { applyScan(source, result); };
    });
}

void DesktopCleaner::applyScan(const QString &source, const ScanResult &result)
{
    if (source != m_source) {
        Q_EMIT changed(); // made for a folder that is no longer the source
        return;
    }
    if (!result.readable) {
        m_scan = Scan{};
        m_status = Status::noAccess();
        Q_EMIT changed();
        return;
    }
    m_scan = result.scan;
    if (m_status.kind == Status::Kind::NoAccess)
        m_status = Status::idle();
    if (!m_watch)
        startWatching();
    Q_EMIT changed();
}

DesktopCleaner::ScanResult DesktopCleaner::scanFolder(const ScanRequest &request, const InstallerMatcher &matcher)
{
    const QByteArray sourcePath = native(request.source);
    DIR *dir = ::opendir(sourcePath.constData());
    if (!dir)
        return {};

    // The first rule, in rule order, that holds an extension takes its files.
    const QList<SortRule> &rules = request.rules;
    QHash<QString, qsizetype> ruleOf;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        for (const QString &ext : rules.at(i).extensions)
            if (!ruleOf.contains(ext))
                ruleOf.insert(ext, i);
    }
    // Whether each rule moves files away: its folder is usable and is not the source itself.
    std::vector<bool> moves(size_t(rules.size()));
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const auto &destination = request.destinations.at(i);
        moves[size_t(i)] = destination && *destination != request.source;
    }

    QList<QList<QByteArray>> files(rules.size());
    QList<InstalledInstaller> installed;
    InstallerMatcher::Pass matching(matcher);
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
        if (const auto app = matching.appFor(path)) {
            if (request.trashesInstallers) {
                installed.append({path, *app});
                continue;
            }
            ++kept;
        }
        const QString ext = display(FileMover::extension(name)).toLower();
        const auto rule = ruleOf.constFind(ext);
        if (rule == ruleOf.constEnd() || !moves[size_t(*rule)])
            ++other;
        else
            files[*rule].append(path);
    }
    ::closedir(dir);

    ScanResult result{true, {}};
    Scan &scan = result.scan;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        sortByName(files[i]);
        scan.groups.append({rules.at(i), std::move(files[i])});
    }
    sortByNameOf(installed, [](const InstalledInstaller &i) -> const QByteArray & { return i.path; });
    scan.installed = std::move(installed);
    scan.installedButKept = kept;
    scan.other = other;
    return result;
}

void DesktopCleaner::sortByName(QList<QByteArray> &paths)
{
    sortByNameOf(paths, [](const QByteArray &path) -> const QByteArray & { return path; });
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

RecordBounds DesktopCleaner::bounds(const std::optional<QByteArray> &recordSource) const
{
    RecordBounds bounds;
    // A record without its folder is taken to be of the folder in use now.
    bounds.source = recordSource.value_or(native(m_source));
    for (const SortRule &rule : m_rules.rules()) {
        if (const auto destination = m_rules.destination(rule))
            bounds.destinations << native(*destination);
    }
    bounds.home = native(QDir::cleanPath(m_paths.userFolder(Paths::UserFolder::Home)));
    bounds.trash = &m_trash;
    return bounds;
}

void DesktopCleaner::clean()
{
    startOperation(Operation::Clean);
}

void DesktopCleaner::undo()
{
    startOperation(Operation::Undo);
}

void DesktopCleaner::startOperation(Operation operation)
{
    if (m_busy)
        return;
    m_busy = true;
    m_lockDeadline = m_clock.now().addMSecs(qint64(lockWaitSeconds * 1000));
    tryOperation(operation);
}

void DesktopCleaner::tryOperation(Operation operation)
{
    auto lock = std::make_shared<CleanJournal::Lock>(m_journal.tryLock());
    if (!lock->held()) {
        // The other app is busy with the record: try again shortly, and after a while give up
        // for this time; nothing was touched.
        if (m_clock.now() < m_lockDeadline)
            m_lockRetry = m_scheduler.after(lockRetrySeconds, [this, operation] { tryOperation(operation); });
        else
            finishOperation();
        return;
    }
    if (operation == Operation::Clean)
        runClean(std::move(lock));
    else
        runUndo(std::move(lock));
}

void DesktopCleaner::finishOperation()
{
    m_busy = false;
    Q_EMIT changed();
}

void DesktopCleaner::runClean(std::shared_ptr<CleanJournal::Lock> lock)
{
    // Our own moves need no events: the scan that ends the clean sees the folder as it is, and
    // ten thousand moves would otherwise be as many events handled on the GUI thread.
    stopWatching();
    const QByteArray source = native(m_source);
    m_worker.run(this, [this, lock, request = scanRequest(), inMemory = m_lastClean, now = m_clock.now(),
                        boundsFor = boundsFrom(bounds(source)), source] {
        std::optional<CleanRecord> record = inMemory;
        bool recovered = false;
        if (m_journal.changedElsewhere(*lock)) {
            auto loaded = m_journal.load(*lock, boundsFor, m_trash);
            record = std::move(loaded.record);
            recovered = loaded.recovered;
        }
        // Scanned again now that this clean holds the record: while it waited, another clean
        // may have moved the files away.
        const ScanResult before = scanFolder(request, m_matcher);
        const Scan &scan = before.scan;
        std::optional<CleanTask::CleanOutput> out;
        if (before.readable && scan.total() >= 1) {
            CleanTask::CleanInput input;
            input.source = source;
            input.now = now;
            for (const InstalledInstaller &installer : scan.installed)
                input.installers << installer.path;
            for (qsizetype i = 0; i < scan.groups.size(); ++i) {
                const auto &destination = request.destinations.at(i);
                input.groups << CleanTask::Group{destination ? native(*destination) : QByteArray(), scan.groups.at(i).files};
            }
            if (recovered && record && record->source.value_or(source) != source) {
                // The moves of a clean of another folder, cut short while this one waited: they
                // cannot share one record with this clean's, and their record stays for its undo.
                out = CleanTask::CleanOutput{record, 0, scan.total(), 0, true, true};
            } else {
                // The moves of a clean cut short while this one waited join this clean's record.
                if (recovered)
                    input.extending = record;
                out = CleanTask::clean(input, m_journal, m_trash);
                record = out->record ? out->record : record;
            }
        }
        const ScanResult after = out ? scanFolder(request, m_matcher) : before;
        return [this, record, out, after, source = request.source] {
            m_lastClean = record;
            if (out) {
                m_status = Status::cleaned(out->moved, out->failed, out->trashed);
                m_stats.record(out->moved + out->trashed);
            }
            m_busy = false;
            applyScan(source, after);
        };
    });
}

void DesktopCleaner::runUndo(std::shared_ptr<CleanJournal::Lock> lock)
{
    stopWatching(); // as for a clean
    m_worker.run(this, [this, lock, request = scanRequest(), inMemory = m_lastClean,
                        boundsFor = boundsFrom(bounds(std::nullopt))] {
        std::optional<CleanRecord> record = inMemory;
        if (m_journal.changedElsewhere(*lock))
            record = m_journal.load(*lock, boundsFor, m_trash).record;
        std::optional<CleanTask::UndoOutput> out;
        if (record)
            out = CleanTask::undo(*record, boundsFor(record->source), m_journal, m_trash);
        const ScanResult after = out ? scanFolder(request, m_matcher) : ScanResult{};
        return [this, record, out, after, source = request.source] {
            m_busy = false;
            if (!out || out->refused) {
                m_lastClean = record;
                if (!m_watch && source == m_source)
                    startWatching();
                Q_EMIT changed();
                return;
            }
            m_lastClean = out->remaining;
            m_status = Status::undone(out->restored, out->failed);
            // What was put back is no longer tidied: today's count says so.
            if (record)
                m_stats.takeBack(out->restored, record->date);
            applyScan(source, after);
        };
    });
}
