#pragma once

#include <QByteArray>

#include <optional>

// Moves that never replace anything. Inside one file system an item is renamed with
// RENAME_NOREPLACE (or a hard link and unlink where the file system lacks it); across file systems
// a regular file is copied beside its target under a hidden name, compared byte for byte, put in
// place without replacing, and only then removed from where it was. Paths are the file system's
// bytes.
class FileMover
{
public:
    enum class Outcome { Moved, TargetExists, Failed };

    FileMover() = delete;

    static Outcome move(const QByteArray &from, const QByteArray &to);
    // Moves into `folder` under `name`, or under the first free "<base> <n>.<ext>" when the name
    // is taken (also when it is taken between the look and the move). The path it got.
    static std::optional<QByteArray> moveToFreeName(const QByteArray &from, const QByteArray &folder,
                                                    const QByteArray &name);
    // The first of "<name>", "<base> 2.<ext>", "<base> 3.<ext>", ... with nothing at its path.
    static QByteArray uniqueDestination(const QByteArray &name, const QByteArray &folder);

    static bool exists(const QByteArray &path); // anything at all, a dangling link included
    static QByteArray fileName(const QByteArray &path);
    static QByteArray folderOf(const QByteArray &path);
    // The extension after the last dot ("gz" of "site.tar.gz"); empty without one, and for a name
    // whose only dot leads it.
    static QByteArray extension(const QByteArray &name);
    static QByteArray baseName(const QByteArray &name); // the name without that extension

private:
    static Outcome copyAcross(const QByteArray &from, const QByteArray &to);
};
