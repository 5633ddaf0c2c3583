/*
 * Lists the folders that hold application entries and finds the package name inside an installer
 * file. The file's extension picks the reader: an external program for deb and rpm, a key file
 * lookup for flatpakref. Each answer passes the same plausibility check and is kept in m_names
 * under the file's path and state, so a changed file is read anew. A first lookup can block for
 * seconds while a program runs.
 */
#include "XdgAppCatalog.h"

#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {
constexpr int readerTimeoutMs = 5000;
constexpr qint64 largestFlatpakRef = 256 * 1024;

// A package name is one short line of printable text.
std::optional<QString> plausibleName(const QString &text)
{
    // The newline that ends a program's output is trimmed, so "htop\n" gives "htop"; a newline
    // left inside means more than one line and is refused.
    const QString name = text.trimmed();
    if (name.isEmpty() || name.size() > 256 || name.contains(QLatin1Char('\n')))
        return std::nullopt;
    return name;
}

std::optional<QString> runReader(const QString &program, const QStringList &arguments)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return std::nullopt;
    QProcess process;
    // Warnings on standard error must not mix into the name. With the null device as input, a
    // reader that asks a question gets end of file instead of waiting.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(executable, arguments, QIODevice::ReadOnly);
    // Also false when the program could not start. After a kill, the second wait lets the process
    // end before its object is destroyed, so a call takes about six seconds at most.
    if (!process.waitForFinished(readerTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return plausibleName(QString::fromUtf8(process.readAllStandardOutput()));
}

// The "Name" key of the "[Flatpak Ref]" group of a key file.
std::optional<QString> flatpakRefName(const QString &path)
{
    const QStringList names = KeyFile::values(path, QStringLiteral("Flatpak Ref"), {QStringLiteral("Name")}, largestFlatpakRef);
    if (names.isEmpty())
        return std::nullopt;
    return plausibleName(names.constFirst());
}
}

QStringList XdgAppCatalog::applicationFolders() const
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The standard locations may already include these folders. They are added only when absent,
    // behind the standard ones, so no entry folder is listed twice on their account.
    for (const QString &exports : {dataHome + QStringLiteral("/flatpak/exports/share/applications"),
                                   QStringLiteral("/var/lib/flatpak/exports/share/applications")}) {
        const QString clean = QDir::cleanPath(exports);
        if (!folders.contains(clean))
            folders << clean;
    }
    return folders;
}

std::optional<QString> XdgAppCatalog::packageName(const QString &installerPath) const
{
    const QString path = QFileInfo(installerPath).absoluteFilePath();
    struct stat st {};
    // stat follows links, so a link to an installer is accepted and keyed by its target's state.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // A replaced file differs in inode and an edited one in size or time, so neither finds the old
    // answer. Nanoseconds are padded to nine digits: 5 becomes ".000000005".
    const QString key = path + QLatin1Char('\n')
        + QString::asprintf("%llu:%llu:%lld:%lld.%09ld", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino,
                            (long long)st.st_size, (long long)st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // A stored failure counts as known as well, so an unreadable package does not start its reader
    // again until the file changes.
    if (const auto known = m_names.constFind(key); known != m_names.constEnd())
        return *known;

    // The path is absolute, so no reader can take it for an option.
    std::optional<QString> name;
    // Only the last extension counts, in any case: "Tool.DEB" goes to dpkg-deb. Any other
    // extension leaves the name empty, and that is stored too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("deb"))
        name = runReader(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), path, QStringLiteral("Package")});
    else if (suffix == QLatin1String("rpm"))
        name = runReader(QStringLiteral("rpm"), {QStringLiteral("--query"), QStringLiteral("--package"),
                                                 QStringLiteral("--nosignature"), QStringLiteral("--nodigest"),
                                                 QStringLiteral("--queryformat"), QStringLiteral("%{NAME}"), path});
    else if (suffix == QLatin1String("flatpakref"))
        name = flatpakRefName(path);
    m_names.insert(key, name);
    return name;
}
