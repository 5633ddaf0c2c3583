/*
 * Walks the root folders and returns the decks found, newest first. Folders are listed, and their
 * entries checked and opened, through open descriptors rather than full paths, so a folder renamed
 * during the walk does not lead it elsewhere. A directory is either a package, measured as a
 * single deck, or a folder to descend into. Finds gather in a map keyed by path, which keeps a
 * deck reached from two overlapping roots once and gives ties in the final sort a fixed order.
 */
#include "Scanner.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Covers the same fields as the defaulted operator==, so equal decks hash alike. A field that
// equality ignores must not be added here.
size_t qHash(const FoundDeck &deck, size_t seed)
{
    return qHashMulti(seed, deck.path, int(deck.kind), deck.size, deck.modified.toMSecsSinceEpoch());
}

namespace {

QDateTime modificationTime(const struct stat &status)
{
    // The division drops what is below a millisecond: 12 s and 345678901 ns give 12345.
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

// The names of a folder's entries, "." and ".." left out; empty when it cannot be listed.
QStringList entriesOf(int dirFd)
{
    QStringList names;
    // closedir() closes the descriptor it was given, and callers still need theirs for the
    // entries, so a duplicate is handed over. Both share one read position: a second listing
    // through the same `dirFd` would begin at the end.
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return names;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return names;
    }
    // The names are gathered in full and the stream closed before any caller descends, so a deep
    // walk holds one descriptor per level, not two.
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}

// Gives -1 for a link or anything else that is not a folder, even if it was one when its status
// was taken. The caller closes the result.
int openFolder(int parentFd, const QString &name)
{
    return ::openat(parentFd, QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isPackage(int parentFd, const QString &name)
{
    if (deckKindForPath(name) != DeckKind::keynote)
        return false;
    // One of these is enough, and its type is not checked. A "*.key" folder with none of them is
    // walked like any other.
    for (const char *index : {"Index", "Index.zip", "index.apxl", "index.apxl.gz"}) {
        struct stat status {};
        const QByteArray path = QFile::encodeName(name) + '/' + index;
        if (::fstatat(parentFd, path.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            return true;
    }
    return false;
}

// The total size of a package's files and its latest change, links not followed.
void measurePackage(int folderFd, qint64 &size, QDateTime &latest, int depth = 0)
{
    // The package itself is depth 0. Folders nested more than 64 below it add neither size nor
    // date.
    if (depth > 64)
        return;
    for (const QString &name : entriesOf(folderFd)) {
        struct stat status {};
        if (::fstatat(folderFd, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Taken before the type is looked at, so folders and links count towards the date, though
        // only regular files count towards the size.
        latest = std::max(latest, modificationTime(status));
        if (S_ISREG(status.st_mode)) {
            size += qint64(status.st_size);
        } else if (S_ISDIR(status.st_mode)) {
            const int childFd = openFolder(folderFd, name);
            if (childFd >= 0) {
                measurePackage(childFd, size, latest, depth + 1);
                ::close(childFd);
            }
        }
    }
}

struct Walk
{
    bool includePDFs;
    // A reference to the scanner's own member, so a Walk must not outlive the scanner; scan()
    // keeps it local.
    const Scanner::PlaceholderTest &isPlaceholder;
    std::map<QString, FoundDeck> found;

    // `fd` stays the caller's to close. `path` serves only to build the paths that are reported
    // and tested.
    void folder(int fd, const QString &path, int depth)
    {
        if (depth > 256)
            return;
        for (const QString &name : entriesOf(fd)) {
            if (name.startsWith(u'.'))
                continue; // hidden
            const QString itemPath = path + u'/' + name;
            struct stat status {};
            if (::fstatat(fd, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISLNK(status.st_mode))
                continue;
            // Settled before any descent, so that files inside a package are not listed as decks
            // of their own.
            const bool package = S_ISDIR(status.st_mode) && isPackage(fd, name);
            if (S_ISDIR(status.st_mode) && !package) {
                if (Scanner::skippedFolders().contains(name) || name.endsWith(u".photoslibrary"))
                    continue;
                const int childFd = openFolder(fd, name);
                if (childFd >= 0) {
                    folder(childFd, itemPath, depth + 1);
                    ::close(childFd);
                }
                continue;
            }
            // Sockets, pipes and devices are no decks, whatever their names: reading one could hang.
            if (!package && !S_ISREG(status.st_mode))
                continue;
            const std::optional<DeckKind> kind = deckKindForPath(name);
            if (!kind || (*kind == DeckKind::pdf && !includePDFs))
                continue;
            if (name.startsWith(u"~$"))
                continue; // an office program's lock file
            // An empty function counts as false here, so without a test nothing is left out.
            if (isPlaceholder && isPlaceholder(itemPath))
                continue;
            qint64 size = qint64(status.st_size);
            QDateTime modified = modificationTime(status);
            if (package) {
                // The status of a folder gives the size of the folder entry, not of its files, so
                // counting starts from 0. The date starts from the package folder's own. A package
                // that cannot be opened is still listed, with size 0.
                size = 0;
                const int packageFd = openFolder(fd, name);
                if (packageFd >= 0) {
                    measurePackage(packageFd, size, modified);
                    ::close(packageFd);
                }
            } else if (size <= 0) {
                // Empty files are no decks; this does not apply to packages.
                continue;
            }
            found.insert_or_assign(itemPath, FoundDeck{itemPath, *kind, size, modified});
        }
    }
};

} // namespace

Scanner::Scanner(QStringList roots, bool includePDFs, PlaceholderTest isPlaceholder)
    : m_roots(std::move(roots))
    , m_includePDFs(includePDFs)
    , m_isPlaceholder(std::move(isPlaceholder))
{
}

std::vector<FoundDeck> Scanner::scan() const
{
    Walk walk{m_includePDFs, m_isPlaceholder, {}};
    for (const QString &root : m_roots) {
        const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(root));
        // Links are followed here, unlike further down: a root that is itself a link is walked.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The root "/" is passed as an empty string, or its entries would become "//name".
        walk.folder(fd, path == u"/" ? QString() : path, 0);
        ::close(fd);
    }
    std::vector<FoundDeck> decks;
    decks.reserve(walk.found.size());
    for (auto &[path, deck] : walk.found)
        decks.push_back(std::move(deck));
    // The map hands the decks over sorted by path, and a stable sort keeps that order among decks
    // of the same date.
    std::stable_sort(decks.begin(), decks.end(), [](const FoundDeck &a, const FoundDeck &b) { return a.modified > b.modified; });
    return decks;
}

QStringList Scanner::defaultRoots(const Paths &paths)
{
    QStringList roots;
    for (Paths::UserFolder folder : {Paths::UserFolder::Documents, Paths::UserFolder::Desktop, Paths::UserFolder::Downloads}) {
        const QString path = paths.userFolder(folder);
        // Two of these folders can be set to the same path, which is then listed once.
        if (!path.isEmpty() && QFileInfo(path).isDir() && !roots.contains(path))
            roots.append(path);
    }
    return roots;
}

const QSet<QString> &Scanner::skippedFolders()
{
    // Only folders met during the walk are compared, so a root named "build" is still walked, and
    // so is a folder named "Build".
    static const QSet<QString> names{u"node_modules"_s, u".git"_s, u".build"_s, u"DerivedData"_s,
                                     u"Pods"_s,         u"venv"_s, u".venv"_s,  u"__pycache__"_s,
                                     u"target"_s,       u"build"_s, u"dist"_s,  u".Trash"_s};
    return names;
}

bool Scanner::isPlaceholder(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0;
}
