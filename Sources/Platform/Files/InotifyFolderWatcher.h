#pragma once

#include "FolderWatcher.h"

#include <QHash>
#include <QObject>

class QSocketNotifier;

// Folder watches over one inotify instance, read through a QSocketNotifier on the owning thread.
// Watches of the same folder share the kernel's watch; the last one to go removes it.
class InotifyFolderWatcher final : public QObject, public FolderWatcher
{
    Q_OBJECT
public:
    explicit InotifyFolderWatcher(QObject *parent = nullptr);
    ~InotifyFolderWatcher() override;

    std::unique_ptr<FolderWatch> watch(const QString &folder, std::function<void()> onChange) override;

private:
    class Watch;
    void readEvents();
    void release(int wd, quint64 id);

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    quint64 m_nextId = 1;
    // kernel watch -> the callers' calls by their id
    QHash<int, QHash<quint64, std::function<void()>>> m_watches;
};
