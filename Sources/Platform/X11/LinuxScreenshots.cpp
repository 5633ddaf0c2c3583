/*
 * Works out once which folders may hold screenshots, then judges single files by path. The
 * constructor collects candidates from the settings store, the programs' configuration files, an
 * environment variable and the Pictures folder; configured values go through expandFolder() before
 * they land in m_folders. isScreenshot() tries the marker attribute, then the file name, then the
 * contents of a PNG, and stops at the first yes. marker() and setMarker() share the attribute
 * named by m_marker, and FileAttributes does the file system work.
 */
#include "LinuxScreenshots.h"

#include "FileAttributes.h"
#include "Paths.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtEndian>

namespace {

// A value of an INI-style file ("key=value" lines, "[Section]" headers); any section when
// `section` is empty.
QString iniValue(const QString &file, const QString &section, const QString &key)
{
    // A file that cannot be opened or is over 1 MiB gives the same empty string as a missing key.
    // expandFolder() turns that into an empty folder, which the constructor drops, so callers need
    // no error check.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text) || in.size() > 1024 * 1024)
        return {};
    QString current;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        // Position 0 would be an empty key and -1 a line without "=", so both are passed over.
        // Only the first "=" splits the line, and a value may contain more of them.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || (!section.isEmpty() && current != section))
            continue;
        if (line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// Names the programs give their files. GNOME's reads "Screenshot from <date> <time>" in English
// only; in other languages its PNG "Software" text tells it.
const QList<QRegularExpression> &namePatterns()
{
    // Built on the first call and shared afterwards, so the expressions are not constructed again
    // for each file name. The ".*" before the extension lets a suffix through:
    // "Screenshot_20240115_103045 (1).png" still matches.
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> out;
        for (const char *pattern : {
                 // GNOME Shell and gnome-screenshot: "Screenshot from 2024-01-15 10-30-45.png"
                 R"(^Screenshot[ _][Ff]rom[ _]\d{4}-\d{2}-\d{2}[ _]\d{2}-\d{2}-\d{2}.*\.(png|jpe?g)$)",
                 // Spectacle: "Screenshot_20240115_103045.png"
                 R"(^Screenshot_\d{8}_\d{6}.*\.(png|jpe?g|webp|tiff?)$)",
                 // xfce4-screenshooter: "Screenshot_2024-01-15_10-30-45.png"
                 R"(^Screenshot_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}.*\.(png|jpe?g|bmp|tiff?)$)",
                 // Flameshot: "2024-01-15_10-30.png", "2024-01-15_10-30-45_1.png"
                 R"(^\d{4}-\d{2}-\d{2}_\d{2}-\d{2}(-\d{2})?(_\d+)?\.(png|jpe?g|bmp|tiff?)$)",
                 // scrot: "2024-01-15-103045_1920x1080_scrot.png"
                 R"(^\d{4}-\d{2}-\d{2}-\d{6}_\d+x\d+_scrot(_\d+)?\.(png|jpe?g)$)",
                 // grim: "20240115_10h30m45s_grim.png"
                 R"(^\d{8}_\d{2}h\d{2}m\d{2}s_grim\.(png|jpe?g|ppm)$)",
             })
            out << QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
        return out;
    }();
    return patterns;
}

bool namesScreenshotProgram(const QByteArray &software)
{
    // A lower-case substring test, so text around the program's name, such as a version, does not
    // matter.
    const QByteArray lower = software.toLower();
    for (const char *program : {"gnome-screenshot", "spectacle", "flameshot", "xfce4-screenshooter", "scrot", "grim"}) {
        if (lower.contains(program))
            return true;
    }
    return false;
}
}

LinuxScreenshots::LinuxScreenshots(SettingsStores &settings, const Paths &paths, const QString &bundlePrefix,
                                   const QByteArray &markerAttribute)
    : m_marker(markerAttribute)
{
    const QString home = paths.userFolder(Paths::UserFolder::Home);
    const QString config = paths.configHome();
    QStringList candidates;
    if (auto store = settings.open(bundlePrefix + QStringLiteral(".screenshots"))) {
        for (const QString &folder : store->stringList(QStringLiteral("Folders")).value_or(QStringList()))
            candidates << expandFolder(folder, home);
    }
    // Spectacle's folder is looked up under two section and key pairs; whichever is absent yields
    // an empty candidate.
    candidates << expandFolder(iniValue(config + QStringLiteral("/spectaclerc"), QStringLiteral("ImageSave"),
                                        QStringLiteral("imageSaveLocation")), home);
    candidates << expandFolder(iniValue(config + QStringLiteral("/spectaclerc"), QStringLiteral("General"),
                                        QStringLiteral("default-save-location")), home);
    candidates << expandFolder(iniValue(config + QStringLiteral("/flameshot/flameshot.ini"), QStringLiteral("General"),
                                        QStringLiteral("savePath")), home);
    candidates << expandFolder(iniValue(config + QStringLiteral("/xfce4/xfce4-screenshooter"), QString(),
                                        QStringLiteral("screenshot_dir")), home);
    candidates << expandFolder(qEnvironmentVariable("XDG_SCREENSHOTS_DIR"), home);
    const QString pictures = paths.userFolder(Paths::UserFolder::Pictures);
    // Without this check an empty Pictures path would turn into "/Screenshots" at the file system
    // root.
    if (!pictures.isEmpty()) {
        candidates << QDir::cleanPath(pictures + QStringLiteral("/Screenshots"));
        candidates << QDir::cleanPath(pictures);
    }
    // The first mention of a folder sets its place. If Flameshot saves to Pictures, that folder
    // comes before Pictures/Screenshots and its later mention is dropped.
    for (const QString &folder : std::as_const(candidates)) {
        if (!folder.isEmpty() && !m_folders.contains(folder))
            m_folders << folder;
    }
}

QString LinuxScreenshots::expandFolder(const QString &text, const QString &home)
{
    // With home "/home/u", "~/Shots" loses one character and "$HOME/Shots" five, and both become
    // "/home/u/Shots". Forms such as "~bob/Shots" are not expanded and, being relative, are
    // refused below.
    QString path = text.trimmed();
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
    else if (path == u'~' || path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    else if (path == QLatin1String("$HOME") || path.startsWith(QLatin1String("$HOME/")))
        path = home + path.mid(5);
    if (!QDir::isAbsolutePath(path))
        return {};
    // Cleaning removes trailing slashes and "..", so that the constructor's duplicate check can
    // compare plain strings.
    return QDir::cleanPath(path);
}

bool LinuxScreenshots::hasScreenshotName(const QString &fileName)
{
    for (const QRegularExpression &pattern : namePatterns()) {
        if (pattern.match(fileName).hasMatch())
            return true;
    }
    return false;
}

bool LinuxScreenshots::madeByScreenshotProgram(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return false;
    // Text chunks come before the image data; nothing past it is read.
    for (int chunks = 0; chunks < 64; ++chunks) {
        // A chunk starts with a four-byte length and a four-byte type. A short read means the file
        // ended early, and the answer is no.
        const QByteArray header = in.read(8);
        if (header.size() < 8)
            return false;
        // The length counts only the data, not the CRC, so passing over a chunk takes length + 4
        // bytes: 17 for a 13-byte IHDR. That sum is made in 64 bits, as 0xFFFFFFFF + 4 would wrap
        // to 3 in 32.
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4, 4);
        if (type == "IDAT" || type == "IEND")
            return false;
        if ((type == "tEXt" || type == "iTXt") && length <= 64 * 1024) {
            const QByteArray data = in.read(length);
            in.skip(4); // CRC
            // The keyword ends at the first zero byte. Data and CRC are already consumed here, so
            // another keyword simply leads on to the next chunk header.
            const qsizetype keyEnd = data.indexOf('\0');
            if (keyEnd > 0 && data.left(keyEnd) == "Software") {
                QByteArray value = data.mid(keyEnd + 1);
                if (type == "iTXt") {
                    // compression flag, method, language tag\0, translated keyword\0, text
                    if (value.size() < 2 || value.at(0) != 0)
                        continue;
                    // After the flag and method are cut, "en\0\0Spectacle" remains, for example;
                    // the two passes drop "en" and the empty translated keyword, leaving
                    // "Spectacle".
                    value = value.mid(2);
                    for (int skip = 0; skip < 2; ++skip) {
                        const qsizetype end = value.indexOf('\0');
                        if (end < 0)
                            return false;
                        value = value.mid(end + 1);
                    }
                }
                if (namesScreenshotProgram(value))
                    return true;
            }
        } else if (!in.skip(qint64(length) + 4)) {
            return false;
        }
    }
    return false;
}

bool LinuxScreenshots::isScreenshot(const QString &path) const
{
    // Tests that the attribute is present, not what it holds, so an empty earlier name counts too.
    // This is how a renamed screenshot is still recognised.
    if (marker(path))
        return true;
    if (hasScreenshotName(QFileInfo(path).fileName()))
        return true;
    // Comes last because it has to open and parse the file.
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && madeByScreenshotProgram(path);
}

std::optional<QDateTime> LinuxScreenshots::created(const QString &path) const
{
    return FileAttributes::created(path);
}

std::optional<FileId> LinuxScreenshots::identity(const QString &path) const
{
    return FileAttributes::identity(path);
}

std::optional<QString> LinuxScreenshots::marker(const QString &path) const
{
    if (m_marker.isEmpty())
        return std::nullopt;
    const auto value = FileAttributes::attribute(path, m_marker);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(*value);
}

Screenshots::MarkResult LinuxScreenshots::setMarker(const QString &path, const QString &previousName)
{
    if (m_marker.isEmpty())
        return MarkResult::Unsupported;
    // Stored as UTF-8, which marker() decodes again; the two must keep the same encoding.
    return FileAttributes::setAttribute(path, m_marker, previousName.toUtf8());
}
