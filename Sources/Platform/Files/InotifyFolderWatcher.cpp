/*
 * Turns kernel events into one call per registered callback for each round of reading. watch()
 * files a callback under the kernel's watch number and an id of its own, and destroying the
 * returned Watch takes that callback out again through release(). When the descriptor has data,
 * the notifier starts readEvents(), which empties the queue before it calls anyone. The table has
 * no lock, so all of this belongs on the owning thread.
 */
#include "InotifyFolderWatcher.h"

#include <QFile>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Entries added, removed or renamed in the folder; the folder itself moved or deleted.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF
    | IN_ONLYDIR | IN_EXCL_UNLINK;
}

class InotifyFolderWatcher::Watch final : public FolderWatch
{
public:
    Watch(InotifyFolderWatcher *owner, int wd, quint64 id) : m_owner(owner), m_wd(wd), m_id(id) {}
    ~Watch() override
    {
        if (m_owner)
            m_owner->release(m_wd, m_id);
    }

private:
    // Becomes null when the watcher is destroyed first, so a Watch that outlives it does nothing.
    QPointer<InotifyFolderWatcher> m_owner;
    int m_wd;
    quint64 m_id;
};

InotifyFolderWatcher::InotifyFolderWatcher(QObject *parent) : QObject(parent)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyFolderWatcher::readEvents);
}

InotifyFolderWatcher::~InotifyFolderWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<FolderWatch> InotifyFolderWatcher::watch(const QString &folder, std::function<void()> onChange)
{
    if (m_fd < 0 || folder.isEmpty())
        return nullptr;
    // The kernel returns the same number for a folder already watched through this descriptor,
    // even by another path, so several callbacks can share one entry.
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), watchMask);
    if (wd < 0)
        return nullptr;
    const quint64 id = m_nextId++;
    m_watches[wd].insert(id, std::move(onChange));
    return std::make_unique<Watch>(this, wd, id);
}

void InotifyFolderWatcher::release(int wd, quint64 id)
{
    auto it = m_watches.find(wd);
    if (it == m_watches.end())
        return; // the kernel dropped it already (folder deleted)
    it->remove(id);
    if (it->isEmpty()) {
        m_watches.erase(it);
        ::inotify_rm_watch(m_fd, wd);
    }
}

void InotifyFolderWatcher::readEvents()
{
    // Events are read in place through a cast, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[16384];
    QSet<int> touched;
    QSet<int> gone;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor does not block: an empty queue ends the loop with an error instead of
        // waiting.
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // IN_IGNORED says the kernel has ended this watch. After an overflow it is unknown
            // which events were lost, so every folder counts as changed.
            if (event->mask & IN_IGNORED)
                gone.insert(event->wd);
            else if (event->mask & IN_Q_OVERFLOW)
                touched.unite(QSet<int>(m_watches.keyBegin(), m_watches.keyEnd()));
            else
                touched.insert(event->wd);
            // The name after the header varies in length: with a 16-byte header and a `len` of 32,
            // the next event starts 48 bytes on.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    for (int wd : std::as_const(gone)) {
        // A deleted folder is usually both touched and gone in one round. Its callbacks must stay
        // in the table until they have heard of the deletion.
        if (!touched.contains(wd))
            m_watches.remove(wd);
    }
    // A call may open or close watches, so each one is looked up again right before it runs.
    std::vector<std::pair<int, quint64>> due;
    for (int wd : std::as_const(touched)) {
        const auto it = m_watches.constFind(wd);
        if (it == m_watches.constEnd())
            continue;
        for (auto call = it->keyBegin(); call != it->keyEnd(); ++call)
            due.emplace_back(wd, *call);
    }
    QPointer<InotifyFolderWatcher> alive(this);
    for (const auto &[wd, id] : due) {
        if (!alive)
            return;
        const auto watch = m_watches.constFind(wd);
        if (watch == m_watches.constEnd() || !watch->contains(id))
            continue;
        // Runs a copy, because the callback may destroy its own Watch and with it the stored
        // function.
        const std::function<void()> call = watch->value(id);
        call();
    }
    for (int wd : std::as_const(gone))
        m_watches.remove(wd);
}
