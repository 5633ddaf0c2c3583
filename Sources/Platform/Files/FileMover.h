#pragma once

#include <QByteArray>

#include <optional>

// Moves that never replace anything. Inside one file system an item is renamed with
// RENAME_NOREPLACE (or a hard link and unlink where the file system lacks it); across file systems
// a regular file is copied beside its target under a hidden name (partialCopyPrefix()), compared
// byte for byte, put in place without replacing, and only then removed from where it was. Paths are
// the file system's bytes. The copy blocks for as long as the file takes to copy: call it off the
// GUI thread.
class FileMover
{
public:
    enum class Outcome { Moved, TargetExists, Failed };

    FileMover() = delete;

    // `error`, when given, gets the errno of a failure (EACCES, EBUSY, ...), so a caller can tell a
    // failure that may pass from one that will not.
    [[nodiscard]] static Outcome move(const QByteArray &from, const QByteArray &to, int *error = nullptr);
    // Moves into `folder` under `name`, or under the first free numbered name (see
    // uniqueDestination) when the name is taken, also when it is taken between the look and the
    // move. The path it got.
    [[nodiscard]] static std::optional<QByteArray> moveToFreeName(const QByteArray &from, const QByteArray &folder,
                                                                  const QByteArray &name, const QByteArray &separator);
    // The first of "<name>", "<base><separator>2.<ext>", "<base><separator>3.<ext>", ... with nothing
    // at its path ("report 2.pdf" with a space as the separator).
    static QByteArray uniqueDestination(const QByteArray &name, const QByteArray &folder, const QByteArray &separator);

    // The start of the hidden name under which a copy across file systems is made beside `to`
    // (".<name>.quillo-", then random letters). A copy cut short by a kill stays under that name;
    // whoever journals its moves removes such leftovers when it recovers.
    static QByteArray partialCopyPrefix(const QByteArray &to);

    static bool exists(const QByteArray &path); // anything at all, a dangling link included
    // An absolute path with "." and ".." resolved by name and repeated slashes dropped ("/a/./b/../c"
    // is "/a/c"); nothing for a relative path.
    static std::optional<QByteArray> normalized(const QByteArray &path);
    // Whether `path` lies strictly inside `folder`, compared by whole path components after both
    // are normalized ("/a/bc" is not inside "/a/b"; "/a/b/../../c" is not inside "/a"). Links are
    // not followed.
    static bool isInside(const QByteArray &path, const QByteArray &folder);
    static QByteArray fileName(const QByteArray &path);
    static QByteArray folderOf(const QByteArray &path);
    // The extension after the last dot ("gz" of "site.tar.gz"); empty without one, and for a name
    // whose only dot leads it.
    static QByteArray extension(const QByteArray &name);
    static QByteArray baseName(const QByteArray &name); // the name without that extension

private:
    static Outcome copyAcross(const QByteArray &from, const QByteArray &to, int &error);
};
