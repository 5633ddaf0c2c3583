/*
 * Turns changes in the watched folders into renamed files. A folder change leads to a delayed
 * scan(), which passes image files to consider(); an accepted file gets an entry in m_handlings,
 * is polled until its size holds still, is read on the recogniser's worker, and comes back through
 * finish() to rename() or a skip. Timers and the worker carry the entry's number rather than a
 * reference, so a late callback for a dropped entry finds nothing and returns. m_inFlight and
 * m_seen hold file identities, not paths, so a file stays known after its name changes. The
 * constructor loads settings and history; watching begins with start().
 */
#include "ShotEngine.h"

#include "ScreenshotFolder.h"

#include "Clock.h"
#include "FileAttributes.h"
#include "FileMover.h"
#include "FolderWatcher.h"
#include "Graphemes.h"
#include "RelativeDate.h"
#include "SettingsStore.h"
#include "TextReader.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// These strings are the keys under which the choices are stored: with a changed key, an earlier
// saved choice is no longer found and the fallback in loadOptions() or the constructor applies.
const QString keyIncludeApp = QStringLiteral("includeApp");
const QString keyIncludeDate = QStringLiteral("includeDate");
const QString keyUseModel = QStringLiteral("useAppleIntelligence");
const QString keyStyle = QStringLiteral("style");
const QString keyPaused = QStringLiteral("paused");
const QString historyFile = QStringLiteral("history.json");

bool hasImageExtension(const QString &name)
{
    // suffix() is the part after the last dot, and lower case makes "Shot.PNG" pass as "png".
    const QString ext = QFileInfo(name).suffix().toLower();
    static const QStringList accepted{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("tif")};
    return accepted.contains(ext);
}

bool canList(const QString &folder)
{
    // On a directory, read permission lets its names be listed and execute permission lets the
    // files inside be reached. The scan needs both, so a folder with just one of them counts as
    // not listable.
    const QByteArray native = QFile::encodeName(folder);
    return QFileInfo(folder).isDir() && ::access(native.constData(), R_OK | X_OK) == 0;
}
}

ShotEngine::ShotEngine(Services services, SettingsStore &prefs, QString supportDirectory, QString home,
                       QDateTime startedAt, std::function<std::optional<QString>()> frontmostApp, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_prefs(prefs)
    , m_supportDirectory(std::move(supportDirectory))
    , m_home(std::move(home))
    , m_startedAt(std::move(startedAt))
    , m_frontmostApp(std::move(frontmostApp))
    , m_historyFile(QDir(m_supportDirectory).filePath(historyFile))
    , m_stats(prefs, services.clock)
{
    // m_folder is the one folder shown to the user: the first that exists, or else the first in
    // the list, so that the no-access text has a folder to name. Watching is not limited to it;
    // watchFolders() goes through the whole of m_folders.
    m_folders = m_services.screenshots.folders();
    for (const QString &folder : std::as_const(m_folders)) {
        if (QFileInfo(folder).isDir()) {
            m_folder = folder;
            break;
        }
    }
    if (m_folder.isEmpty() && !m_folders.isEmpty())
        m_folder = m_folders.constFirst();
    loadOptions();
    // Must be read before applyStatusRule(), which derives the first status from it.
    m_paused = m_prefs.boolValue(keyPaused, false);
    loadHistory();
    applyStatusRule();
    // The panel's properties notify through changed(), so a change in the day counts is passed on
    // as one.
    connect(&m_stats, &QuilloStats::changed, this, &ShotEngine::changed);
}

ShotEngine::~ShotEngine() = default;

// ---- settings ----

void ShotEngine::loadOptions()
{
    const auto flag = [&](const QString &key, bool fallback) {
        // Only a real JSON boolean is taken. A missing key, or a value such as the text "true",
        // gives the fallback.
        const QJsonValue value = m_prefs.value(key);
        return value.isBool() ? value.toBool() : fallback;
    };
    m_options.includeApp = flag(keyIncludeApp, true);
    m_options.includeDate = flag(keyIncludeDate, false);
    m_options.useAppleIntelligence = flag(keyUseModel, true);
    m_options.style = NamingOptions::styleFromName(m_prefs.string(keyStyle));
}

void ShotEngine::saveOptions()
{
    m_prefs.setValue(keyIncludeApp, m_options.includeApp);
    m_prefs.setValue(keyIncludeDate, m_options.includeDate);
    m_prefs.setValue(keyUseModel, m_options.useAppleIntelligence);
    m_prefs.setValue(keyStyle, NamingOptions::styleName(m_options.style));
}

void ShotEngine::setOptions(const NamingOptions &options)
{
    m_options = options;
    saveOptions();
    Q_EMIT changed();
}

void ShotEngine::setIncludeApp(bool on)
{
    changeOptions([on](NamingOptions &options) { options.includeApp = on; });
}

void ShotEngine::setIncludeDate(bool on)
{
    changeOptions([on](NamingOptions &options) { options.includeDate = on; });
}

void ShotEngine::setTitleCase(bool on)
{
    changeOptions([on](NamingOptions &options) {
        options.style = on ? NamingOptions::Style::TitleCase : NamingOptions::Style::Hyphens;
    });
}

void ShotEngine::setUseAppleIntelligence(bool on)
{
    changeOptions([on](NamingOptions &options) { options.useAppleIntelligence = on; });
}

void ShotEngine::changeOptions(const std::function<void(NamingOptions &)> &change)
{
    // Works on a copy and hands it to setOptions(), so the single-option setters share one path
    // that stores the options and emits changed().
    NamingOptions options = m_options;
    change(options);
    setOptions(options);
}

void ShotEngine::setPaused(bool paused)
{
    // Pausing leaves the watches and the files under way alone; it takes effect in scan(), which
    // returns early. Resuming schedules no scan by itself: files that arrived meanwhile are
    // considered at the next folder change.
    m_paused = paused;
    m_prefs.setValue(keyPaused, paused);
    applyStatusRule();
    Q_EMIT changed();
}

void ShotEngine::applyStatusRule()
{
    // Without a watch, NoAccess has to outlast a change of the pause switch, or the panel would
    // claim to be watching or paused while no folder can be read.
    if (m_status == Status::NoAccess && !isWatching())
        return;
    m_status = m_paused ? Status::Paused : Status::Watching;
}

// ---- display ----

QString ShotEngine::displayPath(const QString &folder, const QString &home)
{
    return ScreenshotFolder::displayPath(folder, home);
}

QString ShotEngine::displayFolder() const
{
    return displayPath(m_folder, m_home);
}

QString ShotEngine::detail(const RenameRecord &record, const QDateTime &now)
{
    if (record.undone)
        return QStringLiteral("Name restored");
    // Both values go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, a "%2" inside the old file name would be taken for the second marker.
    return QStringLiteral("was %1 \u00b7 %2").arg(record.originalName, since(record, now));
}

QString ShotEngine::since(const RenameRecord &record, const QDateTime &now)
{
    QString text = RelativeDate::text(record.date, now);
    if (record.method == NamingMethod::AppleIntelligence)
        text += QStringLiteral(" \u00b7 language model");
    return text;
}

QVariantList ShotEngine::recent() const
{
    QVariantList out;
    // Taken once, so the rows measure their age from the same moment.
    const QDateTime now = m_services.clock.now();
    // The history is kept newest first, so the first five are the latest; mid() copes with a
    // shorter list.
    for (const RenameRecord &record : m_history.mid(0, 5)) {
        out << QVariantMap{
            {QStringLiteral("id"), record.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), record.currentName()},
            {QStringLiteral("path"), record.currentPath()},
            {QStringLiteral("detail"), detail(record, now)},
            {QStringLiteral("wasName"), record.originalName},
            {QStringLiteral("since"), since(record, now)},
            {QStringLiteral("undone"), record.undone},
            {QStringLiteral("exists"), QFileInfo::exists(record.currentPath())},
        };
    }
    return out;
}

QString ShotEngine::noAccessText() const
{
    return ScreenshotFolder::noAccessText(m_folder, displayFolder());
}

void ShotEngine::reveal(const QString &path)
{
    m_services.workspace.reveal({path});
}

void ShotEngine::revealFolderParent()
{
    m_services.workspace.reveal({ScreenshotFolder::nearestExisting(m_folder)});
}

// ---- names ----

QString ShotEngine::candidateName(const QString &base, int n, const QString &separator, const QString &ext)
{
    QString suffix;
    if (n > 1)
        suffix = separator + QString::number(n);
    if (!ext.isEmpty())
        suffix += u'.' + ext;
    // What the name may use once the number and extension have their bytes. For n = 2, "-" and
    // "png" the suffix is "-2.png", 6 bytes, which leaves 249. A very long extension can bring
    // this to zero or below, hence the test.
    const qsizetype budget = maxNameBytes - suffix.toUtf8().size();
    if (budget < 1)
        return {};
    qsizetype end = base.size();
    if (base.toUtf8().size() > budget) {
        // Cut whole characters from the end until the rest fits.
        Graphemes characters(base);
        // Sizes are counted in UTF-8 bytes while positions are UTF-16 units. With 200 letters "é"
        // of 2 bytes each and ".png", the budget is 251: 125 letters make 250 bytes, one more
        // would make 252, so the name ends up at 254 bytes.
        end = 0;
        qsizetype bytes = 0;
        while (end < base.size()) {
            const qsizetype next = characters.next(end);
            const qsizetype size = QStringView(base).mid(end, next - end).toUtf8().size();
            if (bytes + size > budget)
                break;
            bytes += size;
            end = next;
        }
    }
    // Reached with an empty base, or when its first character alone exceeds the budget. The empty
    // result fails isUsableName(), so no file is named by its suffix alone.
    if (end == 0)
        return {};
    return base.left(end) + suffix;
}

bool ShotEngine::isUsableName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // A leading dot would make the file hidden, and a leading hyphen would make command-line tools
    // take its name for an option.
    if (name.startsWith(u'.') || name.startsWith(u'-'))
        return false;
    if (name.contains(u'/') || name.contains(QChar(0)))
        return false;
    return name.toUtf8().size() <= maxNameBytes;
}

std::optional<QString> ShotEngine::moveToFreeName(const QString &from, const QString &folder, const QString &base,
                                                  const QString &ext, const std::function<void(const QString &)> &beforeMove)
{
    const QString separator = NamingOptions::separator(m_options.style);
    const QString currentName = QFileInfo(from).fileName();
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = candidateName(base, n, separator, ext);
        // Ends the search instead of trying the next number: the base stays the same and a higher
        // number never shortens the suffix, so later candidates would be no better.
        if (!isUsableName(candidate))
            return std::nullopt;
        // The file being renamed counts as taken: a name equal to its own gets the "-2" form.
        if (candidate == currentName)
            continue;
        const QString target = folder + u'/' + candidate;
        if (beforeMove) {
            // Tested first so that the callback, which saves the history, is not run for names
            // already taken. A file that appears between this test and the move is still caught by
            // the TargetExists outcome, and the next free name is then announced in its place.
            if (FileMover::exists(QFile::encodeName(target)))
                continue;
            beforeMove(candidate);
        }
        switch (FileMover::move(QFile::encodeName(from), QFile::encodeName(target))) {
        case FileMover::Outcome::Moved:
            return candidate;
        case FileMover::Outcome::TargetExists:
            continue;
        // Trouble other than a taken name ends the search at once.
        case FileMover::Outcome::Failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// ---- watching ----

void ShotEngine::start()
{
    if (isWatching())
        return;
    watchFolders();
    if (!isWatching()) {
        // The parent callbacks act only while some folder is watched, so with none they would have
        // no effect. A later start() sets them up again.
        m_parentWatches.clear();
        m_status = Status::NoAccess;
        Q_EMIT changed();
        return;
    }
    m_status = Status::Watching;
    // Turns the status to Paused when the stored setting says so.
    applyStatusRule();
    // Has to come after watchFolders(), because the recovery goes through the folders in
    // m_watches.
    if (!m_recovered)
        recoverMarkedRenames();
    Q_EMIT changed();
}

void ShotEngine::watchFolders()
{
    for (const QString &folder : std::as_const(m_folders)) {
        // Folders already watched are passed over, so this can be called again whenever a parent
        // folder changes.
        if (m_watches.count(folder))
            continue;
        if (canList(folder)) {
            if (auto watch = m_services.folderWatcher.watch(folder, [this] { scheduleScan(); })) {
                m_watches[folder] = std::move(watch);
                m_parentWatches.erase(folder);
                continue;
            }
        }
        // Not there yet (GNOME makes Pictures/Screenshots at its first shot): wait for it.
        if (!QFileInfo::exists(folder) && !m_parentWatches.count(folder)) {
            const QString parent = QFileInfo(folder).absolutePath();
            if (auto watch = m_services.folderWatcher.watch(parent, [this] {
                    if (isWatching()) {
                        watchFolders();
                        // Files may already lie in the new folder by the time its watch is set,
                        // and no change would be reported for them.
                        scheduleScan();
                    }
                }))
                m_parentWatches[folder] = std::move(watch);
        }
    }
}

void ShotEngine::stop()
{
    m_pendingScan.cancel();
    m_watches.clear();
    m_parentWatches.clear();
}

void ShotEngine::retry()
{
    // start() returns at once while a watch is held, so the watches have to go first.
    stop();
    start();
}

void ShotEngine::scheduleScan()
{
    m_pendingScan = m_services.scheduler.after(scanDelay, [this] { scan(); });
}

void ShotEngine::scan()
{
    // Tested when the scan runs, so a scan scheduled before the pause does nothing either.
    if (m_paused)
        return;
    // consider() emits changed(), and a slot connected to it may stop or restart the watches.
    // Looping over a copy of the folder names keeps the loop valid when m_watches changes.
    QStringList folders;
    for (const auto &[folder, watch] : m_watches)
        folders << folder;
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // Hidden entries (a program's file still being written) are left out.
        const QStringList names = dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            if (hasImageExtension(name))
                consider(dir.filePath(name));
        }
    }
}

void ShotEngine::consider(const QString &path)
{
    // A file in neither set goes through the tests below again at each scan. A file given up by
    // drop() is therefore open to a new attempt, while a renamed or skipped one is in m_seen and
    // left alone for this run.
    const auto identity = m_services.screenshots.identity(path);
    if (!identity || m_inFlight.contains(*identity) || m_seen.contains(*identity))
        return;
    if (!FileAttributes::regularFileSize(path))
        return;
    // Keeps older screenshots from being renamed at start, with a second of slack for coarse file
    // times. Started at 10:00:05.400, the limit is 10:00:04.400: a file stamped 10:00:05 passes,
    // one stamped 10:00:04 does not.
    const auto created = m_services.screenshots.created(path);
    if (!created || *created < m_startedAt.addMSecs(-1000))
        return;
    // m_seen ends with the process, but the mark stays on the file, so one marked in an earlier
    // run is not renamed a second time.
    if (m_services.screenshots.marker(path) || !m_services.screenshots.isScreenshot(path))
        return;

    // Entered before changed() is emitted, so a scan set off by a listener does not take the same
    // file twice. From here on the handling must end in drop(), which takes back the set entry and
    // the count.
    m_inFlight.insert(*identity);
    const quint64 id = m_nextHandling++;
    Handling &handling = m_handlings[id];
    handling.path = path;
    handling.identity = *identity;
    ++m_working;
    Q_EMIT changed();
    // This size is the baseline for the first stability check. The file can have vanished since
    // the test above, in which case the handling ends here.
    const auto size = FileAttributes::regularFileSize(path);
    if (!size) {
        drop(id);
        return;
    }
    handling.lastSize = *size;
    handling.wait = m_services.scheduler.after(stabilityInterval, [this, id] { checkStability(id); });
}

void ShotEngine::checkStability(quint64 handlingId)
{
    const auto it = m_handlings.find(handlingId);
    if (it == m_handlings.end())
        return;
    Handling &handling = it->second;
    ++handling.checks;
    const auto size = FileAttributes::regularFileSize(handling.path);
    if (!size) {
        drop(handlingId);
        return;
    }
    // Needs two equal sizes in a row, and at least one byte, since a file just created can stay
    // empty for a while. With sizes 0, 1000, 5000, 5000 the first is the baseline and the third
    // check starts the reading.
    if (*size >= 1 && *size == handling.lastSize) {
        read(handlingId);
        return;
    }
    // Comes after the equality test, so the twentieth check can still succeed. The file is not put
    // in m_seen, and a later scan may start over with it.
    if (handling.checks >= stabilityChecks) {
        drop(handlingId);
        return;
    }
    handling.lastSize = *size;
    handling.wait = m_services.scheduler.after(stabilityInterval, [this, handlingId] { checkStability(handlingId); });
}

void ShotEngine::read(quint64 handlingId)
{
    Handling &handling = m_handlings.at(handlingId);
    // Asked here, on the GUI thread and before the worker starts, so the application is the one in
    // front when the reading begins.
    const std::optional<QString> app = m_frontmostApp ? m_frontmostApp() : std::nullopt;
    const QDateTime date = m_services.screenshots.created(handling.path).value_or(m_services.clock.now());
    const QString path = handling.path;
    // Copied for the worker: a setting changed during the reading does not alter the suggestion
    // being made.
    const NamingOptions options = m_options;
    handling.ticket = m_services.recognizer.run([this, handlingId, path, app, date, options](TextRecognizer::Engine &engine) {
        // On the recogniser's worker: only plain values cross.
        const TextReader::Result text = TextReader::lines(path, engine);
        // Stays empty when the image or its text could not be read; finish() treats that like a
        // text that gave no name.
        std::optional<NameSuggestion> suggestion;
        if (text.ok())
            suggestion = Namer::suggest(text.lines, app, date, options);
        // The result travels inside this function, so the worker itself never touches the engine's
        // state; finish() then looks the entry up by its number.
        return std::function<void()>([this, handlingId, suggestion] { finish(handlingId, suggestion); });
    });
}

void ShotEngine::finish(quint64 handlingId, std::optional<NameSuggestion> suggestion)
{
    const auto it = m_handlings.find(handlingId);
    if (it == m_handlings.end())
        return;
    const Handling &handling = it->second;
    // The file may have been replaced or moved while it was read: then it is looked at afresh.
    if (m_services.screenshots.identity(handling.path) != handling.identity) {
        drop(handlingId);
        return;
    }
    if (suggestion && !suggestion->name.isEmpty()) {
        rename(handling, *suggestion);
    } else {
        // Without this the file would be read again at each later scan.
        m_seen.insert(handling.identity);
        m_lastSkipped = QStringLiteral("Kept %1: no readable text").arg(QFileInfo(handling.path).fileName());
    }
    // Must stay last: `handling` refers into the entry erased here. The signal from drop() also
    // announces the new record or the skip text set above.
    drop(handlingId);
}

void ShotEngine::drop(quint64 handlingId)
{
    const auto it = m_handlings.find(handlingId);
    if (it == m_handlings.end())
        return;
    // The identity is read from the entry, so it has to leave m_inFlight before the entry is
    // erased. An unknown number returned above, so the count goes down once per handling.
    m_inFlight.remove(it->second.identity);
    m_handlings.erase(it);
    --m_working;
    Q_EMIT changed();
}

void ShotEngine::rename(const Handling &handling, const NameSuggestion &suggestion)
{
    const QFileInfo info(handling.path);
    const QString previousName = info.fileName();
    const QString ext = info.suffix();
    const QString folder = info.absolutePath();
    // Set before the attempt: a file whose rename fails is not tried again in this run, and a
    // renamed one is not taken for a new screenshot under its new name.
    m_seen.insert(handling.identity);

    RenameRecord record;
    record.id = QUuid::createUuid();
    record.folder = folder;
    record.originalName = previousName;
    record.date = m_services.clock.now();
    record.method = suggestion.method;
    // The earlier name goes onto the file before it moves: the mark travels with the file, so a
    // rename cut short before its record was saved (a kill, a crash) is found by it at the next
    // start and recorded then (recoverMarkedRenames).
    std::optional<QString> newName;
    if (m_services.screenshots.setMarker(handling.path, previousName) == Screenshots::MarkResult::Marked) {
        newName = moveToFreeName(handling.path, folder, suggestion.name, ext);
        // The mark stays on the file after a failed move. It then holds the file's own name, which
        // recoverMarkedRenames() passes over.
        if (!newName)
            return;
        record.newName = *newName;
        addRecord(record);
    } else {
        // Without a mark the history is the only trace of the rename: its record is saved before
        // each try of a name, and taken out again when no move happened.
        record.identity = handling.identity;
        newName = moveToFreeName(handling.path, folder, suggestion.name, ext, [&](const QString &candidate) {
            // Removes the record of the previous try, whose name was taken at the last moment, so
            // the history holds at most one record with this id. `record` is captured by reference
            // and ends up with the name last tried.
            m_history.removeIf([&](const RenameRecord &r) { return r.id == record.id; });
            record.newName = candidate;
            addRecord(record);
        });
        if (!newName) {
            // No record was added when the search ended before any free name was found; the file
            // is then not rewritten.
            if (m_history.removeIf([&](const RenameRecord &r) { return r.id == record.id; }) > 0)
                saveHistory();
            return;
        }
    }
    // Reached only after a successful move: the skip note is cleared and the rename is counted.
    m_lastSkipped.reset();
    m_stats.record(1);
}

void ShotEngine::addRecord(const RenameRecord &record)
{
    // Newest first is the order recent() relies on, and it makes resize() drop the oldest: the
    // 101st record pushes out the last one.
    m_history.prepend(record);
    if (m_history.size() > historyLimit)
        m_history.resize(historyLimit);
    saveHistory();
}

bool ShotEngine::undo(const QUuid &id)
{
    const auto it = std::find_if(m_history.begin(), m_history.end(), [&](const RenameRecord &r) { return r.id == id; });
    if (it == m_history.end() || it->undone)
        return false;
    // The names come from a file the user can edit: only plain names inside the folder are used.
    if (!isUsableName(it->newName) || !isUsableName(it->originalName) || !QDir::isAbsolutePath(it->folder))
        return false;
    const QString source = it->folder + u'/' + it->newName;
    if (!FileAttributes::regularFileSize(source))
        return false;
    const auto marker = m_services.screenshots.marker(source);
    // A mark decides alone: if it names another file, a matching identity does not help. Without a
    // mark, the identity saved with the record must match the file, and a record that has none
    // cannot be undone.
    const bool ours = marker ? *marker == it->originalName
                             : it->identity && m_services.screenshots.identity(source) == it->identity;
    if (!ours)
        return false;
    const QByteArray original = QFile::encodeName(it->originalName);
    // When the earlier name has been taken since, the file gets a numbered form of it, with the
    // separator of the current style. No callback is passed, so m_history is not changed and `it`
    // stays valid below.
    const auto restored = moveToFreeName(source, it->folder, QFile::decodeName(FileMover::baseName(original)),
                                         QFile::decodeName(FileMover::extension(original)));
    if (!restored)
        return false;
    // Keeps the next scan from renaming the restored file again, also when the rename was made in
    // an earlier run.
    if (const auto identity = m_services.screenshots.identity(it->folder + u'/' + *restored))
        m_seen.insert(*identity);
    it->undone = true;
    // The name really given, which may carry a number, so that the record still leads to the file.
    it->originalName = *restored;
    saveHistory();
    Q_EMIT changed();
    return true;
}

// ---- history ----

void ShotEngine::loadHistory()
{
    QDir().mkpath(m_supportDirectory);
    // What does not read stays in the file, which is set aside at the next save.
    m_history = RenameHistory::read(m_historyFile);
}

void ShotEngine::saveHistory()
{
    // The whole list is encoded and written at each save.
    m_historyFile.write(RenameHistory::encode(m_history));
}

void ShotEngine::recoverMarkedRenames()
{
    // Set first, so a later retry() does not repeat the recovery.
    m_recovered = true;
    // Gathered apart, because m_history is searched for known files during the loop.
    QList<RenameRecord> found;
    for (const auto &[folder, watch] : m_watches) {
        const QDir dir(folder);
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (!hasImageExtension(entry.fileName()))
                continue;
            const auto marker = m_services.screenshots.marker(entry.filePath());
            // Marked with its own name: the move never happened, there is nothing to undo.
            if (!marker || *marker == entry.fileName() || !isUsableName(*marker))
                continue;
            // The folder as a rename writes it.
            const QString where = entry.absolutePath();
            // Comparing with currentName() as well covers an undone record whose file came back
            // under a numbered name: marked "a.png" but now called "a-2.png", it would otherwise
            // look like an unrecorded rename.
            const bool known = std::any_of(m_history.cbegin(), m_history.cend(), [&](const RenameRecord &r) {
                return r.folder == where && (r.newName == entry.fileName() || r.currentName() == entry.fileName());
            });
            if (known)
                continue;
            RenameRecord record;
            record.id = QUuid::createUuid();
            record.folder = where;
            record.originalName = *marker;
            record.newName = entry.fileName();
            // When the mark and the new name were given: the file's last change of its metadata.
            record.date = entry.metadataChangeTime().toUTC();
            found << record;
        }
    }
    // A record saved before a move that then never happened (a file system without marks, and a
    // kill between the two): the file still has its earlier name.
    const qsizetype unmade = m_history.removeIf([&](const RenameRecord &r) {
        // A missing file has no identity and so never equals the saved one. A record goes only if
        // its file is absent from the new name and present at the old one; a file found at
        // neither, perhaps deleted or moved by the user, keeps its record.
        if (r.undone || !r.identity || m_services.screenshots.identity(r.currentPath()) == r.identity)
            return false;
        return m_services.screenshots.identity(r.folder + u'/' + r.originalName) == r.identity;
    });
    if (found.isEmpty() && unmade == 0)
        return;
    m_history << found;
    // Recovered records were appended at the end, so the newest-first order is restored before the
    // list is cut to its limit. The stable sort leaves saved records ahead of recovered ones of
    // the same date.
    std::stable_sort(m_history.begin(), m_history.end(),
                     [](const RenameRecord &a, const RenameRecord &b) { return a.date > b.date; });
    if (m_history.size() > historyLimit)
        m_history.resize(historyLimit);
    saveHistory();
    Q_EMIT changed();
}
