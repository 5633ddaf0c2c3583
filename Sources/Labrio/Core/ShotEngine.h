#pragma once

#include "Namer.h"
#include "QuilloStats.h"
#include "RenameRecord.h"
#include "Scheduler.h"
#include "Screenshots.h"
#include "TextRecognizer.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class Clock;
class FolderWatch;
class FolderWatcher;
class SettingsStore;
class Workspace;

// Watches the screenshot folders, and names each new screenshot from its text: once the file has
// stopped growing, its text is read and a name made on the recogniser's worker, then the file is
// marked with its earlier name, renamed (never over another file) and recorded in "history.json",
// from which each rename can be undone. The mark goes on before the move, so a rename whose record
// a kill cut off is still found, and recorded at the next start. All state lives on the GUI thread.
class ShotEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed FINAL)
    Q_PROPERTY(int working READ working NOTIFY changed FINAL)
    Q_PROPERTY(QString lastSkipped READ lastSkippedText NOTIFY changed FINAL)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY changed FINAL)
    Q_PROPERTY(QString folder READ folder CONSTANT FINAL)
    Q_PROPERTY(QString displayFolder READ displayFolder CONSTANT FINAL)
    Q_PROPERTY(bool includeApp READ includeApp WRITE setIncludeApp NOTIFY changed FINAL)
    Q_PROPERTY(bool includeDate READ includeDate WRITE setIncludeDate NOTIFY changed FINAL)
    Q_PROPERTY(bool titleCase READ titleCase WRITE setTitleCase NOTIFY changed FINAL)
    Q_PROPERTY(bool useAppleIntelligence READ useAppleIntelligence WRITE setUseAppleIntelligence NOTIFY changed FINAL)
    Q_PROPERTY(bool languageModelAvailable READ languageModelAvailable CONSTANT FINAL)
    Q_PROPERTY(QVariantList recent READ recent NOTIFY changed FINAL)
    Q_PROPERTY(QString noAccessText READ noAccessText NOTIFY changed FINAL)
    Q_PROPERTY(QuilloStats *stats READ statsObject CONSTANT FINAL)

public:
    enum class Status { Watching, Paused, NoAccess };
    Q_ENUM(Status)

    struct Services
    {
        Screenshots &screenshots;
        FolderWatcher &folderWatcher;
        Scheduler &scheduler;
        const Clock &clock;
        TextRecognizer &recognizer;
        Workspace &workspace;
    };

    static constexpr double scanDelay = 0.3;
    static constexpr double stabilityInterval = 0.25;
    static constexpr int stabilityChecks = 20;
    static constexpr int historyLimit = 100;
    static constexpr int maxNameBytes = 255;

    // `prefs` holds the naming options, "paused" and the day counts; `home` shortens the folder
    // for display.
    ShotEngine(Services services, SettingsStore &prefs, QString supportDirectory, QString home, QDateTime startedAt,
               std::function<std::optional<QString>()> frontmostApp, QObject *parent = nullptr);
    ~ShotEngine() override;

    // Starts watching every screenshot folder that exists, and waits for the others to appear;
    // noAccess when none can be watched. Does nothing while a watch runs.
    Q_INVOKABLE void start();
    // Ends the watch and drops a scheduled scan; files under way are still finished.
    void stop();
    // Ends the watch and tries again ("Try Again").
    Q_INVOKABLE void retry();
    bool isWatching() const { return !m_watches.empty(); }

    // Gives the record's file its earlier name back; false when the record is unknown or undone,
    // or the file at its new name is not the one Labrio renamed.
    bool undo(const QUuid &id);
    Q_INVOKABLE bool undo(const QString &id) { return undo(QUuid::fromString(id)); }

    const QList<RenameRecord> &history() const { return m_history; }
    Status status() const { return m_status; }
    int working() const { return m_working; }
    const std::optional<QString> &lastSkipped() const { return m_lastSkipped; }
    QString lastSkippedText() const { return m_lastSkipped.value_or(QString()); }
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    const NamingOptions &options() const { return m_options; }
    void setOptions(const NamingOptions &options);
    QString folder() const { return m_folder; }
    QStringList folders() const { return m_folders; }
    QString displayFolder() const;
    QString supportDirectory() const { return m_supportDirectory; }
    QuilloStats &stats() { return m_stats; }
    const QuilloStats &stats() const { return m_stats; }
    QuilloStats *statsObject() { return &m_stats; }

    bool includeApp() const { return m_options.includeApp; }
    void setIncludeApp(bool on);
    bool includeDate() const { return m_options.includeDate; }
    void setIncludeDate(bool on);
    bool titleCase() const { return m_options.style == NamingOptions::Style::TitleCase; }
    void setTitleCase(bool on);
    bool useAppleIntelligence() const { return m_options.useAppleIntelligence; }
    void setUseAppleIntelligence(bool on);

    bool languageModelAvailable() const { return Namer::languageModelAvailable(); }

    // The newest five renames for the panel: id, name (the current one), path, detail, wasName
    // and since (detail's parts, for a row that shows the old name whole in a tooltip), undone,
    // and whether a file is at the path.
    QVariantList recent() const;
    // "was <original> · <when>", or "Name restored" once undone.
    static QString detail(const RenameRecord &record, const QDateTime &now);
    // The part of the detail after the old name: "<when>", with " · language model" when one named it.
    static QString since(const RenameRecord &record, const QDateTime &now);

    // Which folder cannot be read, and why.
    QString noAccessText() const;
    // Shows a file, or a folder, in the file manager.
    Q_INVOKABLE void reveal(const QString &path);
    // Shows the nearest folder above the screenshot folder that exists.
    Q_INVOKABLE void revealFolderParent();

    // The path shown to the user: the home folder as "~" when the folder lies inside it.
    static QString displayPath(const QString &folder, const QString &home);
    // "<base><separator><n>.<ext>" (n from 2; no number for 1, no dot without an extension), the
    // base cut at a character boundary so the whole name fits 255 bytes of UTF-8. Empty when even
    // an empty base would not fit.
    static QString candidateName(const QString &base, int n, const QString &separator, const QString &ext);
    // A name Labrio may give a file: not empty, ".", "..", nor starting with "." or "-", without
    // "/" or NUL, and at most 255 bytes.
    static bool isUsableName(const QString &name);

Q_SIGNALS:
    void changed();

private:
    struct Handling
    {
        QString path;
        FileId identity;
        qint64 lastSize = -1;
        int checks = 0;
        ScheduledCall wait;
        TextRecognizer::Ticket ticket;
    };

    void applyStatusRule();
    void loadOptions();
    void saveOptions();
    void changeOptions(const std::function<void(NamingOptions &)> &change);
    void loadHistory();
    void saveHistory();
    void watchFolders();
    void scheduleScan();
    void scan();
    void consider(const QString &path);
    void checkStability(quint64 handlingId);
    void read(quint64 handlingId);
    void finish(quint64 handlingId, std::optional<NameSuggestion> suggestion);
    void drop(quint64 handlingId);
    void rename(const Handling &handling, const NameSuggestion &suggestion);
    void addRecord(const RenameRecord &record);
    // Moves `from` into `folder` under the first free candidate; the name it got. `beforeMove`,
    // when given, is told each free name just before the move to it is tried.
    std::optional<QString> moveToFreeName(const QString &from, const QString &folder, const QString &base,
                                          const QString &ext,
                                          const std::function<void(const QString &)> &beforeMove = {});
    // Once, at the first start that watches: records the marked files of the watched folders that
    // the history lacks (renamed by a run that ended before it saved its record), and drops records
    // of moves that never happened.
    void recoverMarkedRenames();

    Services m_services;
    SettingsStore &m_prefs;
    const QString m_supportDirectory;
    const QString m_home;
    const QDateTime m_startedAt;
    std::function<std::optional<QString>()> m_frontmostApp;
    QStringList m_folders;
    QString m_folder;

    QList<RenameRecord> m_history;
    RecordFile m_historyFile;
    bool m_recovered = false;
    Status m_status = Status::Watching;
    int m_working = 0;
    std::optional<QString> m_lastSkipped;
    NamingOptions m_options;
    bool m_paused = false;
    QuilloStats m_stats;

    std::map<QString, std::unique_ptr<FolderWatch>> m_watches;       // screenshot folder -> its watch
    std::map<QString, std::unique_ptr<FolderWatch>> m_parentWatches; // missing folder -> watch of its parent
    ScheduledCall m_pendingScan;
    QSet<FileId> m_inFlight;
    QSet<FileId> m_seen;
    std::map<quint64, Handling> m_handlings;
    quint64 m_nextHandling = 1;
};
