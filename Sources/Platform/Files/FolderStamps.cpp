/*
 * Compares the folders' present modification times with those noted by the last take(). Before the
 * first take(), current() is true only for an empty list.
 */
#include "FolderStamps.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

qint64 stampOf(const QString &folder)
{
    const QFileInfo info(folder);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

} // namespace

bool FolderStamps::current(const QStringList &folders) const
{
    if (m_stamps.size() != folders.size())
        return false;
    for (const QString &folder : folders) {
        const auto it = m_stamps.constFind(folder);
        // A missing folder stamps as -1 and stays current while missing. With a reading at 10000,
        // a stamp of 8000 passes and 8001 does not.
        if (it == m_stamps.constEnd() || *it != stampOf(folder) || *it > m_takenAt - settleMs)
            return false;
    }
    return true;
}

void FolderStamps::take(const QStringList &folders)
{
    m_stamps.clear();
    m_takenAt = QDateTime::currentMSecsSinceEpoch();
    for (const QString &folder : folders)
        m_stamps.insert(folder, stampOf(folder));
}
