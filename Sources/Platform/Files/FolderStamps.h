#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Tells whether what was read from a set of folders may be out of date, by the folders'
// modification times. A file added within the file system's timestamp step after a folder was
// stamped leaves the stamp as it was, so a folder changed that recently is not trusted: it is
// read again at the next ask, and trusted once its time is safely older than the reading.
class FolderStamps
{
public:
    // True when `folders` are the ones stamped and none changed since.
    bool current(const QStringList &folders) const;
    // Notes the folders' times now, just before they are read.
    void take(const QStringList &folders);

    // How much older than the reading a folder's time must be to be trusted.
    static constexpr qint64 settleMs = 2000;

private:
    QHash<QString, qint64> m_stamps; // folder -> modification time in ms, -1 when missing
    qint64 m_takenAt = 0;
};
