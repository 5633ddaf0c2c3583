#pragma once

#include "RecordFile.h"
#include "Scheduler.h"
#include "Screenshots.h"
#include "Worker.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <list>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class FolderWatch;
class FolderWatcher;
class SettingsStore;

// Where a screenshot was taken from, kept so it is found again after a rename or a move: its path
// then and the identity of the file that was there (device, inode, birth time). Stored as bytes.
struct ShotBookmark
{
    QString path;
    FileId identity;

    QByteArray encoded() const;
    static std::optional<ShotBookmark> decode(const QByteArray &bytes);
};

// One remembered screenshot.
struct ShotEntry
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText FINAL)
    Q_PROPERTY(QString path MEMBER path FINAL)
    Q_PROPERTY(QString fileName READ fileName FINAL)
    Q_PROPERTY(QDateTime added MEMBER added FINAL)

public:
    QUuid id;
    QString path;        // as last seen; follows a move at the next refresh
    QByteArray bookmark; // ShotBookmark, made once when the entry is made
    QString fileID;      // "<device>:<inode>" when taken; never changes
    QDateTime added;

    QString idText() const { return id.toString(QUuid::WithoutBraces).toUpper(); }
    QString fileName() const;

    friend bool operator==(const ShotEntry &, const ShotEntry &) = default;
};

// Kadrix's memory of recent screenshots. It watches the folders screenshot programs save to,
// takes each new screenshot made after the store was (give or take a second) once it has stopped
// growing, and keeps the newest few (5, 10 or 20) with a bookmark and a thumbnail. The list lives
// in "history.json" in the tool's support folder.
//
// Everything runs on the main thread but the thumbnails, which are decoded on a worker.
class ScreenshotStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entryList NOTIFY changed FINAL)
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)
    Q_PROPERTY(Status status READ status NOTIFY changed FINAL)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY changed FINAL)
    Q_PROPERTY(QString displayFolder READ displayFolder CONSTANT FINAL)
    Q_PROPERTY(int thumbnailCount READ thumbnailCount NOTIFY changed FINAL)

public:
    enum class Status { Watching, NoAccess };
    Q_ENUM(Status)

    static const QString limitKey; // "historySize"
    static const QList<int> allowedSizes;
    static const QStringList imageExtensions;
    static constexpr int defaultLimit = 10;
    static constexpr double debounce = 0.3;
    static constexpr double createdSlack = 1.0;   // a shot may be this much older than the store
    static constexpr double stableInterval = 0.25;
    static constexpr int stableReadings = 20;
    static constexpr int thumbnailPixels = 640;
    static const std::vector<double> thumbnailRetries;

    struct Services
    {
        Screenshots &screenshots;
        FolderWatcher &folderWatcher;
        SettingsStore &settings;
        const Clock &clock;
        Scheduler &scheduler;
    };

    // `supportDirectory` holds "history.json"; `home` gives "~" in displayFolder; `trashHome` is
    // the user's own Trash folder ($XDG_DATA_HOME/Trash). No limit: the setting decides.
    ScreenshotStore(Services services, QString supportDirectory, QString home, QString trashHome,
                    std::optional<int> limit, QDateTime startedAt, QObject *parent = nullptr);
    ~ScreenshotStore() override;

    // The first of the screenshot folders that exists, else the first one named.
    static QString screenshotFolder(const Screenshots &screenshots);

    const std::vector<ShotEntry> &entries() const { return m_entries; }
    QVariantList entryList() const;
    int count() const { return int(m_entries.size()); }
    Status status() const { return m_status; }
    int limit() const { return m_limit; }
    void setLimit(int limit);
    const QString &folder() const { return m_folder; }
    QString displayFolder() const;
    const QDateTime &startedAt() const { return m_startedAt; }
    QString historyPath() const;

    // The thumbnail of an entry, 640 pixels at most on its longer side; null while there is none.
    Q_INVOKABLE QImage thumbnail(const QString &id) const;
    int thumbnailCount() const { return int(m_thumbnails.size()); }
    bool hasThumbnail(const QUuid &id) const { return m_thumbnails.contains(id); }

    // Opens the watch of the folders; does nothing while one is open.
    Q_INVOKABLE void start();
    // Cancels a waiting scan and closes the watches.
    Q_INVOKABLE void stop();
    // Closes the watches and opens them again ("Try Again").
    Q_INVOKABLE void restart();
    bool isWatching() const { return !m_watches.empty(); }

    // Re-checks the list against the disk first.
    std::optional<ShotEntry> entry(int position);
    // The entry's file where it is now; nothing when it is gone or in a Trash.
    std::optional<QString> url(const ShotEntry &entry) const;
    Q_INVOKABLE QString currentPath(const QString &id) const;
    // Drops entries whose file is gone, follows moved ones, and asks for missing thumbnails.
    Q_INVOKABLE void refresh();

    // "<device>:<inode>".
    static QString fileID(const FileId &identity);
    // Whether the path lies inside a freedesktop Trash: the user's own, or a volume's
    // ".Trash-<uid>" or ".Trash/<uid>".
    bool isInTrash(const QString &path) const;

    // Scans waiting for a file to stop growing, for tests.
    int scansRunning() const { return int(m_scans.size()); }

Q_SIGNALS:
    void changed();

private:
    struct Candidate
    {
        QString path;
        QDateTime created;
    };
    struct Scan;

    void load();
    void save();
    void trim();
    void scheduleScan();
    void scan();
    void step(Scan *scan);
    void take(const QString &path);
    void finishScan(Scan *scan);
    bool openWatches();
    // Inode to paths of the files of the folders listed once during one refresh.
    using FolderIndex = QHash<QString, QMultiHash<quint64, QString>>;
    std::optional<QString> resolve(const ShotBookmark &bookmark, const QString &lastPath, FolderIndex &index) const;
    std::optional<QString> liveFile(const ShotEntry &entry, FolderIndex &index) const;
    void requestThumbnail(const QUuid &id, int attempt);
    void thumbnailMade(const QUuid &id, const QImage &image, int attempt);

    Services m_services;
    const QString m_supportDirectory;
    RecordFile m_historyFile;
    const QString m_home;
    const QString m_trashHome;
    const QDateTime m_startedAt;
    QStringList m_folders;
    QString m_folder;
    std::vector<ShotEntry> m_entries;
    Status m_status = Status::Watching;
    int m_limit = defaultLimit;
    QSet<FileId> m_seen;
    QHash<QUuid, QImage> m_thumbnails;
    QSet<QUuid> m_thumbnailsInFlight;
    std::vector<std::unique_ptr<FolderWatch>> m_watches;
    QStringList m_watchedFolders;
    ScheduledCall m_pendingScan;
    std::list<std::unique_ptr<Scan>> m_scans;
    std::list<ScheduledCall> m_retries;
    // Last, so that it goes first: a decode under way finishes before the rest of the store goes.
    Worker m_thumbnailWorker{QStringLiteral("Kadrix thumbs"), 2};
};
