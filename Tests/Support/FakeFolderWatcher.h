#pragma once

#include "FolderWatcher.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

// Watches that fire only when the test says so. Like the real one it refuses a folder that is not
// there, and a closed watch is never called again.
class FakeFolderWatcher final : public FolderWatcher
{
public:
    std::unique_ptr<FolderWatch> watch(const QString &folder, std::function<void()> onChange) override
    {
        if (!QFileInfo(folder).isDir())
            return nullptr;
        const quint64 id = m_nextId++;
        m_watches.insert(id, {folder, std::move(onChange)});
        ++m_opened;
        return std::make_unique<Handle>(m_watches, id);
    }

    // Calls every open watch of the folder once, as one batch of events would.
    void fire(const QString &folder)
    {
        const QList<quint64> ids = m_watches.keys();
        for (quint64 id : ids) {
            const auto it = m_watches.constFind(id);
            if (it != m_watches.constEnd() && it->folder == folder) {
                const std::function<void()> call = it->onChange;
                call();
            }
        }
    }

    QStringList watchedFolders() const
    {
        QStringList out;
        for (const auto &w : m_watches)
            out << w.folder;
        return out;
    }
    int openedCount() const { return m_opened; }

private:
    struct Entry
    {
        QString folder;
        std::function<void()> onChange;
    };
    class Handle final : public FolderWatch
    {
    public:
        Handle(QHash<quint64, Entry> &watches, quint64 id) : m_watches(watches), m_id(id) {}
        ~Handle() override { m_watches.remove(m_id); }

    private:
        QHash<quint64, Entry> &m_watches;
        quint64 m_id;
    };

    QHash<quint64, Entry> m_watches;
    quint64 m_nextId = 1;
    int m_opened = 0;
};
