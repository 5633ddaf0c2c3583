#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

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

} // namespace PathBytes
