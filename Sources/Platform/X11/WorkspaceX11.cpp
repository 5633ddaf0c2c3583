#include "WorkspaceX11.h"

#include "AppCatalog.h"
#include "BusDaemonCall.h"
#include "DesktopEntry.h"
#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <cstdlib>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
constexpr int busTimeoutMs = 1000;

// A process held by a pidfd: signals go to the process the descriptor was opened on, even after
// its number has been given to another one.
class PidfdProcess final : public RunningProcess
{
public:
    PidfdProcess(qint64 pid, int fd) : m_pid(pid), m_fd(fd) {}
    ~PidfdProcess() override { ::close(m_fd); }
    PidfdProcess(const PidfdProcess &) = delete;
    PidfdProcess &operator=(const PidfdProcess &) = delete;

    qint64 pid() const override { return m_pid; }
    bool isTerminated() const override
    {
        // A pidfd turns readable when its process has exited.
        pollfd poller{m_fd, POLLIN, 0};
        return ::poll(&poller, 1, 0) > 0 && (poller.revents & (POLLIN | POLLHUP | POLLERR));
    }
    void terminate() override { send(SIGTERM); }
    void forceTerminate() override { send(SIGKILL); }

private:
    void send(int signal) { ::syscall(SYS_pidfd_send_signal, m_fd, signal, nullptr, 0); }

    qint64 m_pid;
    int m_fd;
};

QDBusMessage ownerPidCall(const QString &name)
{
    return busDaemonCall(QStringLiteral("GetConnectionUnixProcessID"), {name});
}

// The process that owns a bus name, or nothing.
std::optional<qint64> ownerPid(QDBusConnection &bus, const QString &name)
{
    const QDBusMessage reply = bus.call(ownerPidCall(name), QDBus::Block, busTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 pid = reply.arguments().constFirst().toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}

// The same question without waiting: `answer` runs on `context`'s thread with the owner, or
// nothing, once the bus has answered (not at all once `context` is gone).
void askOwnerPid(QDBusConnection &bus, const QString &name, QObject *context,
                 std::function<void(std::optional<qint64>)> answer)
{
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ownerPidCall(name), busTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answer = std::move(answer)](QDBusPendingCallWatcher *self) {
                         self->deleteLater();
                         const QDBusMessage reply = self->reply();
                         std::optional<qint64> pid;
                         bool ok = false;
                         if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                             const qint64 value = reply.arguments().constFirst().toLongLong(&ok);
                             if (ok && value > 0)
                                 pid = value;
                         }
                         answer(pid);
                     });
}
}

WorkspaceX11::WorkspaceX11(const AppCatalog &catalog) : m_catalog(catalog)
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        m_unavailable = QStringLiteral("There is no X11 display to tell which app is in front.");
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_root = screens.rem ? screens.data->root : 0;
}

WorkspaceX11::~WorkspaceX11()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t WorkspaceX11::atom(const char *name) const
{
    const QByteArray key(name);
    if (const auto known = m_atoms.constFind(key); known != m_atoms.constEnd())
        return *known;
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (value != XCB_ATOM_NONE)
        m_atoms.insert(key, value);
    return value;
}

QByteArray WorkspaceX11::property(std::uint32_t window, std::uint32_t name, std::uint32_t type) const
{
    if (!window || name == XCB_ATOM_NONE)
        return {};
    // A window may be gone by the time it is asked: the error comes back in place of the reply.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type ? type : std::uint32_t(XCB_GET_PROPERTY_TYPE_ANY), 0, 4096),
        nullptr);
    if (!reply)
        return {};
    QByteArray value;
    if (reply->type != XCB_ATOM_NONE && (!type || reply->type == type)) {
        const int bytes = xcb_get_property_value_length(reply);
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), bytes);
    }
    std::free(reply);
    return value;
}

const WorkspaceX11::Index &WorkspaceX11::index() const
{
    const QStringList folders = m_catalog.applicationFolders();
    if (m_index.folders.current(folders))
        return m_index;

    // Read again whenever a folder changed: an app installed since is found at once.
    m_index = {};
    m_index.folders.take(folders);
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            const QString id = file.chopped(8);
            if (m_index.byId.contains(id)) // the first folder holding an id wins, as on the desktop
                continue;
            const auto entry = DesktopEntry::read(dir.filePath(file));
            if (!entry || !entry->isApplication())
                continue;
            const Entry known{id, entry->value(QStringLiteral("Name"))};
            m_index.byId.insert(id, known);
            const QString wmClass = entry->value(QStringLiteral("StartupWMClass"));
            if (!wmClass.isEmpty() && !m_index.byWmClass.contains(wmClass))
                m_index.byWmClass.insert(wmClass, known);
        }
    }
    return m_index;
}

FrontApp WorkspaceX11::frontApp() const
{
    if (!m_connection)
        return {};
    const QByteArray active = property(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.size() < 4)
        return {};
    const std::uint32_t window = *reinterpret_cast<const std::uint32_t *>(active.constData());
    if (!window)
        return {};

    FrontApp app;
    const QByteArray pid = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (pid.size() >= 4)
        app.pid = *reinterpret_cast<const std::uint32_t *>(pid.constData());

    const QList<QByteArray> wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    const QString instance = wmClass.size() > 0 ? QString::fromLocal8Bit(wmClass.at(0)) : QString();
    const QString className = wmClass.size() > 1 ? QString::fromLocal8Bit(wmClass.at(1)) : QString();

    const Index &entries = index();
    const auto known = [&](const QString &id) -> const Entry * {
        const auto it = entries.byId.constFind(id);
        return it == entries.byId.constEnd() ? nullptr : &*it;
    };

    // The toolkits that know their desktop entry say so on the window.
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    for (const char *name : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        QString id = QString::fromUtf8(property(window, atom(name), utf8)).trimmed();
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        if (!id.isEmpty()) {
            app.id = id;
            const Entry *entry = known(id);
            app.name = entry && !entry->name.isEmpty() ? entry->name : (className.isEmpty() ? id : className);
            return app;
        }
    }

    const Entry *entry = nullptr;
    if (!className.isEmpty()) {
        const auto byClass = entries.byWmClass.constFind(className);
        entry = byClass != entries.byWmClass.constEnd() ? &*byClass : known(className);
        if (!entry)
            entry = known(className.toLower());
    }
    if (!entry && !instance.isEmpty())
        entry = known(instance);
    if (entry) {
        app.id = entry->id;
        app.name = entry->name.isEmpty() ? entry->id : entry->name;
    } else if (!className.isEmpty() || !instance.isEmpty()) {
        app.id = className.isEmpty() ? instance : className;
        app.name = app.id;
    }
    return app;
}

std::vector<std::shared_ptr<RunningProcess>> WorkspaceX11::runningApplications(const QString &appId) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    const auto pid = ownerPid(bus, appId);
    if (!pid || *pid == ::getpid())
        return {};
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(*pid), 0));
    if (fd < 0)
        return {};
    // The name may have changed hands between the two questions; only a process that still owns
    // it once we hold it is the application's.
    if (ownerPid(bus, appId) != pid) {
        ::close(fd);
        return {};
    }
    return {std::make_shared<PidfdProcess>(*pid, fd)};
}

void WorkspaceX11::findRunningApplications(const QString &appId, QObject *context, RunningFound found) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        found({});
        return;
    }
    askOwnerPid(bus, appId, context, [bus, appId, context, found](std::optional<qint64> pid) mutable {
        if (!pid || *pid == ::getpid())
            return found({});
        const int fd = int(::syscall(SYS_pidfd_open, pid_t(*pid), 0));
        if (fd < 0)
            return found({});
        // Held from now on, so the descriptor is closed whatever becomes of the second question.
        auto process = std::make_shared<PidfdProcess>(*pid, fd);
        // The name may have changed hands between the two questions; only a process that still
        // owns it once we hold it is the application's.
        askOwnerPid(bus, appId, context, [process, found](std::optional<qint64> again) {
            if (again != process->pid())
                return found({});
            found({process});
        });
    });
}

bool WorkspaceX11::reveal(const QStringList &paths)
{
    return FileManager::showItems(paths);
}

void WorkspaceX11::askToReveal(const QStringList &paths, QObject *context, RevealAnswered answered)
{
    const auto tell = [context = QPointer<QObject>(context), answered](bool shown) {
        if (context)
            answered(shown);
    };
    if (!FileManager::showItems(paths, [tell] { tell(false); }, [tell] { tell(true); }))
        answered(false);
}

bool WorkspaceX11::activate(quint64 window, unsigned long time)
{
    if (!m_connection || window == 0)
        return false;
    // EWMH: source 1 (an application acting for the user), the user's time, no current window.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = std::uint32_t(window);
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = std::uint32_t(time);
    message.data.data32[2] = 0;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);
    return true;
}

std::optional<DesktopEntry> WorkspaceX11::soundSettings() const
{
    // In the order a desktop would offer them: the desktop's own settings first.
    static const QStringList ids{QStringLiteral("gnome-sound-panel"), QStringLiteral("kcm_pulseaudio"),
                                 QStringLiteral("org.pulseaudio.pavucontrol"), QStringLiteral("pavucontrol")};
    const QStringList folders = m_catalog.applicationFolders();
    for (const QString &id : ids) {
        for (const QString &folder : folders) {
            const auto entry = DesktopEntry::read(QDir(folder).filePath(id + QStringLiteral(".desktop")));
            if (!entry)
                continue;
            const QString program = DesktopEntry::program(entry->value(QStringLiteral("Exec")));
            if (entry->isApplication() && !program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty())
                return entry;
            break; // the first folder holding an id hides the others, as on the desktop
        }
    }
    return std::nullopt;
}

std::optional<QString> WorkspaceX11::soundSettingsName() const
{
    const auto entry = soundSettings();
    if (!entry)
        return std::nullopt;
    return entry->value(QStringLiteral("Name"));
}

bool WorkspaceX11::openSoundSettings()
{
    const auto entry = soundSettings();
    if (!entry)
        return false;
    const QString exec = entry->value(QStringLiteral("Exec"));
    return m_processes.startDetached(DesktopEntry::program(exec), DesktopEntry::arguments(exec));
}

using namespace Qt::Literals::StringLiterals;

bool WorkspaceX11::open(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {

// The ids the keys of a group in a freedesktop.org list file name ("a.desktop;b.desktop;").
QStringList listedIds(const QString &file, const QString &group, const QStringList &keys)
{
    QStringList out;
    for (const QString &value : KeyFile::values(file, group, keys, 4 * 1024 * 1024)) {
        for (const QString &id : value.split(u';', Qt::SkipEmptyParts))
            out << id.trimmed();
    }
    return out;
}

} // namespace

std::optional<QString> WorkspaceX11::defaultApp(const QString &path) const
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid())
        return std::nullopt;
    const QStringList types = QStringList{type.name()} + type.aliases();
    const QStringList applications = m_catalog.applicationFolders();
    const auto installed = [&](const QString &id) {
        return std::any_of(applications.cbegin(), applications.cend(),
                           [&](const QString &folder) { return QFileInfo(QDir(folder).filePath(id)).isFile(); });
    };

    // The association lists in the order the desktop reads them: the user's and the system's
    // configuration, then the application folders; a desktop's own list before the shared one.
    QStringList desktops;
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops << desktop.toLower();
    QStringList lists;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation) + applications) {
        for (const QString &desktop : std::as_const(desktops))
            lists << QDir(folder).filePath(desktop + u"-mimeapps.list"_s);
        lists << QDir(folder).filePath(u"mimeapps.list"_s);
    }
    for (const QString &list : std::as_const(lists)) {
        for (const QString &id : listedIds(list, u"Default Applications"_s, types)) {
            if (installed(id))
                return id.chopped(id.endsWith(u".desktop"_s) ? 8 : 0);
        }
    }
    // No default chosen: the first app that says it opens the type.
    for (const QString &folder : applications) {
        for (const QString &id : listedIds(QDir(folder).filePath(u"mimeinfo.cache"_s), u"MIME Cache"_s, types)) {
            if (installed(id))
                return id.chopped(id.endsWith(u".desktop"_s) ? 8 : 0);
        }
    }
    return std::nullopt;
}
