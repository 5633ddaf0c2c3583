#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class AppCatalog;

// Tells whether an installer file on the folder installs an app that is already installed. Apps
// are the application entries of the catalog's folders (read one level deep); an installer matches
// the app whose name gives the same key as the installer's file name (or the name the package
// carries, read with the catalog's package readers) when the app came after the file was made.
// Reading packages runs the packaging tools, so a match is made off the GUI thread.
class InstallerMatcher
{
public:
    // An installed app as the matching knows it.
    struct InstalledApp
    {
        QString name;
        qint64 addedNs = 0; // when it came to its folder, nanoseconds since the Unix epoch
        friend bool operator==(const InstalledApp &, const InstalledApp &) = default;
    };
    using AppTable = QHash<QString, InstalledApp>; // match key -> app

    // `appFolders` default to the catalog's folders of desktop entries.
    InstallerMatcher(const AppCatalog &catalog, std::optional<QStringList> appFolders = std::nullopt);

    const QStringList &appFolders() const { return m_appFolders; }

    // The matching of one scan: the app table is read at its first installer, and only then.
    class Pass
    {
    public:
        explicit Pass(const InstallerMatcher &matcher) : m_matcher(matcher) {}
        // The app the file installs; nothing when the file is no installer or its app is not installed.
        std::optional<QString> appFor(const QByteArray &path);

    private:
        const InstallerMatcher &m_matcher;
        std::optional<AppTable> m_apps;
    };

    static const QSet<QString> &installerExtensions();
    static QString matchKey(const QString &name, bool isInstaller);
    static AppTable installedApps(const QStringList &folders);
    // The app the installer file installs, when that app is installed and came after the file
    // was made. `packageName` stands in for the file name when the package says its own name.
    static std::optional<QString> installedApp(const QByteArray &installer, const AppTable &apps,
                                               const std::optional<QString> &packageName = std::nullopt);

private:
    const AppCatalog &m_catalog;
    QStringList m_appFolders;
};
