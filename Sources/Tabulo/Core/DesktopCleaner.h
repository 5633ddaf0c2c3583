#pragma once

#include "CleanJournal.h"
#include "CleanRecord.h"
#include "CleanerWorker.h"
#include "InstallerMatcher.h"
#include "QuilloStats.h"
#include "Scheduler.h"
#include "SortRule.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

class Clock;
class FolderWatch;
class FolderWatcher;
class Paths;
class Platform;
class RuleStore;
class SettingsStore;
class Trash;

// Tabulo's engine. It scans the source folder (the Desktop unless the user chose another),
// decides for each loose item whether a rule sorts it, whether it is the installer of an app that
// is installed, or whether it stays; cleans by moving the items away; undoes the last clean from
// its record; and watches the folder so the scan stays current. File-system failures are counted
// in `status`, never reported as messages.
//
// Its state lives on the GUI thread and is only read and changed there. The file work (scan, clean,
// undo, recovery) runs on its worker with plain values and hands its result back with a queued
// call; the record's lock is tried on the GUI thread and, while the other app holds it, tried again
// on the Scheduler, never waited for. Scan, clean and undo therefore return at once: their results
// arrive with `changed()`, while `isBusy()` says a clean or undo is under way.
class DesktopCleaner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool trashesInstalledInstallers READ trashesInstalledInstallers WRITE setTrashesInstalledInstallers
                   NOTIFY changed FINAL)
    Q_PROPERTY(QString source READ source NOTIFY changed FINAL)

public:
    using Move = CleanMove;
    using AppTable = InstallerMatcher::AppTable;

    // An installer whose app is installed; the next clean sends it to the Trash.
    struct InstalledInstaller
    {
        QByteArray path;
        QString appName;
        friend bool operator==(const InstalledInstaller &, const InstalledInstaller &) = default;
    };

    // The loose files one rule takes, in name order.
    struct Group
    {
        SortRule rule;
        QList<QByteArray> files;
        friend bool operator==(const Group &, const Group &) = default;
    };

    struct Scan
    {
        QList<Group> groups; // one per rule, in rule order, also when empty
        QList<InstalledInstaller> installed;
        int installedButKept = 0; // installers of installed apps found while trashing is off
        int other = 0;            // loose items that no rule moves
        // What a clean would handle: the files of every group and the installers to trash.
        int total() const;
        friend bool operator==(const Scan &, const Scan &) = default;
    };

    struct Status
    {
        enum class Kind { Idle, NoAccess, Cleaned, Undone };
        Kind kind = Kind::Idle;
        int moved = 0;
        int failed = 0;
        int trashed = 0;
        int restored = 0;

        static Status idle() { return {}; }
        static Status noAccess() { return {Kind::NoAccess}; }
        static Status cleaned(int moved, int failed, int trashed) { return {Kind::Cleaned, moved, failed, trashed, 0}; }
        static Status undone(int restored, int failed) { return {Kind::Undone, 0, failed, 0, restored}; }
        friend bool operator==(const Status &, const Status &) = default;
    };

    enum class SourceKind { Desktop, Downloads, Documents, Other };

    // `source` is the folder to sort; without one, the folder of the "SourceFolderPath" setting,
    // else the Desktop. `appFolders` default to the platform's folders of desktop entries. Unit
    // tests run the worker inline, so results are there when a call returns.
    DesktopCleaner(RuleStore &rules, std::optional<QString> source, SettingsStore &defaults, QString supportDirectory,
                   Platform &platform, std::optional<QStringList> appFolders = std::nullopt,
                   CleanerWorker::Mode worker = CleanerWorker::Mode::Thread, QObject *parent = nullptr);
    ~DesktopCleaner() override;

    const Scan &scan() const { return m_scan; }
    const std::optional<CleanRecord> &lastClean() const { return m_lastClean; }
    const Status &status() const { return m_status; }
    const QString &source() const { return m_source; }
    bool trashesInstalledInstallers() const { return m_trashesInstalledInstallers; }
    void setTrashesInstalledInstallers(bool on);
    RuleStore &rules() const { return m_rules; }
    const QStringList &appFolders() const { return m_matcher.appFolders(); }
    // The services the cleaner was made with, for the views that word its state.
    const Clock &clock() const { return m_clock; }
    const Paths &paths() const { return m_paths; }
    QuilloStats &stats() { return m_stats; }
    const QuilloStats &stats() const { return m_stats; }

    Q_INVOKABLE void rescan();
    Q_INVOKABLE void clean();
    Q_INVOKABLE void undo();

    // A clean or an undo is under way (waiting for the lock or on the worker); another one asked
    // for meanwhile is ignored.
    bool isBusy() const { return m_busy; }
    // Waits until the worker has run everything given to it so far; its results then wait in the
    // event queue. For shutdown, benchmarks and tests that run the worker on its thread.
    void waitForWorker() { m_worker.waitForIdle(); }

    void setSource(const QString &folder);
    SourceKind sourceKind() const;
    bool isWatching() const { return m_watch != nullptr; }
    // Ends the watch of the folder; a rescan already waiting still runs.
    void stopWatching();

    // How long clean and undo keep trying for the record while the other app (suite or stand-alone)
    // holds it, and how often, before giving up for this time.
    static constexpr double lockWaitSeconds = 5.0;
    static constexpr double lockRetrySeconds = 0.05;

    // Sorts paths by their last component as a file browser lists them (numbers by value, case
    // ignored); equal names keep their order.
    static void sortByName(QList<QByteArray> &paths);

    // What a scan needs, as plain values for the worker.
    struct ScanRequest
    {
        QString source;
        QList<SortRule> rules;
        QList<std::optional<QString>> destinations; // per rule; nothing when the rule's folder is unusable
        bool trashesInstallers = false;
    };
    struct ScanResult
    {
        bool readable = false;
        Scan scan;
    };
    // Lists the folder and sorts what it holds; blocks (package readers), so it runs on the worker.
    static ScanResult scanFolder(const ScanRequest &request, const InstallerMatcher &matcher);

Q_SIGNALS:
    void changed();

private:
    enum class Operation { Clean, Undo };

    void startWatching();
    void scheduleRescan();
    ScanRequest scanRequest() const;
    RecordBounds bounds(const std::optional<QByteArray> &recordSource) const;
    void applyScan(const QString &source, const ScanResult &result);
    void startOperation(Operation operation);
    void tryOperation(Operation operation);
    void runClean(std::shared_ptr<CleanJournal::Lock> lock);
    void runUndo(std::shared_ptr<CleanJournal::Lock> lock);
    void finishOperation();

    RuleStore &m_rules;
    SettingsStore &m_defaults;
    const QString m_supportDirectory;
    const Paths &m_paths;
    Scheduler &m_scheduler;
    const Clock &m_clock;
    FolderWatcher &m_folderWatcher;
    Trash &m_trash;
    InstallerMatcher m_matcher;

    Scan m_scan;
    std::optional<CleanRecord> m_lastClean;
    Status m_status;
    QString m_source;
    bool m_trashesInstalledInstallers = false;
    QuilloStats m_stats;
    CleanJournal m_journal;
    QList<SortRule> m_seenRules;
    std::unique_ptr<FolderWatch> m_watch;
    ScheduledCall m_pendingRescan;
    ScheduledCall m_ruleRescan;
    ScheduledCall m_lockRetry;
    QDateTime m_lockDeadline;
    bool m_busy = false;
    // Last, so it is destroyed first: it waits for the job under way, which uses the members above.
    CleanerWorker m_worker;
};
