#pragma once

#include "FileMover.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <climits>
#include <cstdlib>
#include <optional>

// Paths as the file system's bytes (which need not be valid UTF-8) and as text for Qt and the views.
namespace PathBytes {

inline QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

inline QString display(const QByteArray &path)
{
    return QFile::decodeName(path);
}

inline QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The path with every symbolic link on it followed; nothing when a part of it is missing.
inline std::optional<QByteArray> resolved(const QByteArray &path)
{
    char out[PATH_MAX];
    if (!::realpath(path.constData(), out))
        return std::nullopt;
    return QByteArray(out);
}

// Whether `path` is `folder` itself or lies inside it, by whole components; links are not followed.
inline bool sameOrInside(const QByteArray &path, const QByteArray &folder)
{
    return FileMover::normalized(path) == FileMover::normalized(folder) || FileMover::isInside(path, folder);
}

} // namespace PathBytes
