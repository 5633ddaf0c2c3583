#pragma once

#include "Screenshots.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// What the file system knows of one file beyond its bytes: statx identity and birth time, and
// user extended attributes. Links are not followed.
namespace FileAttributes {

std::optional<FileId> identity(const QString &path);
// Birth time where the file system keeps one, else the last modification.
std::optional<QDateTime> created(const QString &path);
// Size in bytes; nothing when it cannot be read or the path is no regular file.
std::optional<qint64> regularFileSize(const QString &path);

// The attribute's value; nothing when absent or unreadable.
std::optional<QByteArray> attribute(const QString &path, const QByteArray &name);
Screenshots::MarkResult setAttribute(const QString &path, const QByteArray &name, const QByteArray &value);

}
