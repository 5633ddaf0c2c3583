/*
 * Tells whether a file is the installer of an app that is already installed. Files are first
 * filtered by extension; a name, taken from the package or else from the file, is then reduced to
 * a key and looked up in a table built from the desktop entries of the app folders. Both sides go
 * through the same key function, so a change to how it splits words affects the table and the
 * lookup alike. A key match alone is not enough: the app must also have been added no earlier than
 * the installer file was created. Times are nanoseconds since the epoch.
 */
#include "InstallerMatcher.h"

#include "AppCatalog.h"
#include "DesktopEntry.h"
#include "FileMover.h"
#include "PathBytes.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unicode/uchar.h>

namespace {
using PathBytes::display;
using PathBytes::joined;
using PathBytes::native;

// Birth time where the file system keeps one, else nothing.
std::optional<qint64> birthNs(const QByteArray &path)
{
    struct statx stx {};
    // The call can succeed without a birth time, so the returned mask is checked too. A symbolic
    // link is dated by itself, not by its target.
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

// Counts what a reader sees as characters, so a letter with a combining accent counts once; an
// empty text gives 0.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Compared with whole words in lower case: "mac" is dropped, "macdown" stays.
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

// The cluster must not be empty. Characters outside the BMP take two UTF-16 units, which are
// joined here before any property lookup.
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

// Callers test only the first scalar of a cluster, so a combining mark never splits a word.
bool isWordScalar(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) || isNumberScalar(c);
}

// A word split into its user-perceived characters.
using Word = QList<QString>;

// Expects a lower-case, non-empty word. Numbers go wherever they stand alone, and "v2" or "b12" go
// as versions, but a lone "v" and a mixed word such as "7zip" stay.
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

}

// Only a missing list falls back to the catalog's folders; an empty one is kept, and then nothing
// matches.
InstallerMatcher::InstallerMatcher(const AppCatalog &catalog, std::optional<QStringList> appFolders)
    : m_catalog(catalog), m_appFolders(appFolders.value_or(catalog.applicationFolders()))
{
}

const QSet<QString> &InstallerMatcher::installerExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                          QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("appimage"),
                                          QStringLiteral("flatpakref")};
    return extensions;
}

std::optional<QString> InstallerMatcher::Pass::appFor(const QByteArray &path)
{
    const QString extension = display(FileMover::extension(FileMover::fileName(path))).toLower();
    if (!installerExtensions().contains(extension))
        return std::nullopt;
    // Built at the first file with an installer extension and kept for the rest of the pass, so a
    // folder without installers costs no reading of desktop entries.
    if (!m_apps)
        m_apps = installedApps(m_matcher.m_appFolders);
    std::optional<QString> package;
    if (extension == QLatin1String("deb") || extension == QLatin1String("rpm")
        || extension == QLatin1String("flatpakref"))
        package = m_matcher.m_catalog.packageName(display(path));
    return installedApp(path, *m_apps, package);
}


// Joins the words of a name without separators. "Firefox-128.0-arm64" splits into firefox, 128, 0
// and arm64: as an installer it gives "firefox", as an app name "firefox1280arm64". An installer
// name made only of dropped words gives an empty key.
QString InstallerMatcher::matchKey(const QString &name, bool isInstaller)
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
    // The last word has no separator after it to close it.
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

InstallerMatcher::AppTable InstallerMatcher::installedApps(const QStringList &folders)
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
            const auto desktopEntry = DesktopEntry::read(display(path));
            // Hidden=true marks an entry as deleted, so its app counts as not installed.
            if (!added || !desktopEntry || !desktopEntry->isApplication()
                || desktopEntry->value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            // Cuts the 8 characters of ".desktop".
            const QString id = display(file.chopped(8));
            const QString entryName = desktopEntry->value(QStringLiteral("Name"));
            const QString name = entryName.isEmpty() ? id : entryName;
            // An entry is known by its id ("org.mozilla.firefox") and by the name it shows.
            for (const QString &key : {matchKey(id, false), matchKey(name, false)}) {
                // Very short keys would match unrelated files; the lookup applies the same limit.
                if (graphemeCount(key) < 3)
                    continue;
                // When several entries share a key, the one added last wins; on a tie the first
                // one read stays.
                const auto known = table.constFind(key);
                if (known == table.constEnd() || known->addedNs < *added)
                    table.insert(key, {name, *added});
            }
        }
        ::closedir(dir);
    }
    return table;
}

std::optional<QString> InstallerMatcher::installedApp(const QByteArray &installer, const AppTable &apps,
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
    // An app added at 200 matches a file created at 100, but not one created at 300: that file
    // arrived after the app and may hold a newer version.
    if (app->addedNs >= created)
        return app->name;
    return std::nullopt;
}
