#pragma once

#include "CleanJournal.h"
#include "CleanRecord.h"
#include "QuilloStats.h"
#include "Scheduler.h"
#include "SortRule.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

class AppCatalog;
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
// its record; and watches the folder so the scan stays current. Used on the main thread only.
// File-system failures are counted in `status`, never reported as messages.
class DesktopCleaner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool trashesInstalledInstallers READ trashesInstalledInstallers WRITE setTrashesInstalledInstallers
                   NOTIFY changed FINAL)
    Q_PROPERTY(QString source READ source NOTIFY changed FINAL)

public:
    using Move = CleanMove;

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

    // An installed app as the installer matching knows it.
    struct InstalledApp
    {
        QString name;
        qint64 addedNs = 0; // when it came to its folder, nanoseconds since the Unix epoch
        friend bool operator==(const InstalledApp &, const InstalledApp &) = default;
    };
    using AppTable = QHash<QString, InstalledApp>; // match key -> app

    // `source` is the folder to sort; without one, the folder of the "SourceFolderPath" setting,
    // else the Desktop. `appFolders` default to the platform's folders of desktop entries.
    DesktopCleaner(RuleStore &rules, std::optional<QString> source, SettingsStore &defaults, QString supportDirectory,
                   Platform &platform, std::optional<QStringList> appFolders = std::nullopt, QObject *parent = nullptr);
    ~DesktopCleaner() override;

    const Scan &scan() const { return m_scan; }
    const std::optional<CleanRecord> &lastClean() const { return m_lastClean; }
    const Status &status() const { return m_status; }
    const QString &source() const { return m_source; }
    bool trashesInstalledInstallers() const { return m_trashesInstalledInstallers; }
    void setTrashesInstalledInstallers(bool on);
    RuleStore &rules() const { return m_rules; }
    const QStringList &appFolders() const { return m_appFolders; }
    // The services the cleaner was made with, for the views that word its state.
    const Clock &clock() const { return m_clock; }
    const Paths &paths() const { return m_paths; }
    QuilloStats &stats() { return m_stats; }
    const QuilloStats &stats() const { return m_stats; }

    Q_INVOKABLE void rescan();
    Q_INVOKABLE void clean();
    Q_INVOKABLE void undo();

    void setSource(const QString &folder);
    SourceKind sourceKind() const;
    bool isWatching() const { return m_watch != nullptr; }
    // Ends the watch of the folder; a rescan already waiting still runs.
    void stopWatching();

    // How long clean and undo wait for the other app (suite or stand-alone) to finish with the
    // record before giving up for this time.
    static constexpr double lockWaitSeconds = 5.0;

    // Installer matching.
    static const QSet<QString> &installerExtensions();
    static QString matchKey(const QString &name, bool isInstaller);
    static AppTable installedApps(const QStringList &folders);
    // The app the installer file installs, when that app is installed and came after the file
    // was made. `packageName` stands in for the file name when the package says its own name.
    static std::optional<QString> installedApp(const QByteArray &installer, const AppTable &apps,
                                               const std::optional<QString> &packageName = std::nullopt);
    // Sorts paths by their last component as a file browser lists them (numbers by value, case
    // ignored); equal names keep their order.
    static void sortByName(QList<QByteArray> &paths);

Q_SIGNALS:
    void changed();

private:
    void startWatching();
    void scheduleRescan();
    void refreshRecord(const CleanJournal::Lock &lock);
    std::optional<QString> installerApp(const QByteArray &path, const QString &extension,
                                        std::optional<AppTable> &apps) const;
    void undoFolders(CleanRecord &remaining, const QList<QByteArray> &folders);

    RuleStore &m_rules;
    SettingsStore &m_defaults;
    const QString m_supportDirectory;
    const Paths &m_paths;
    Scheduler &m_scheduler;
    const Clock &m_clock;
    FolderWatcher &m_folderWatcher;
    Trash &m_trash;
    AppCatalog &m_appCatalog;
    QStringList m_appFolders;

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
};
