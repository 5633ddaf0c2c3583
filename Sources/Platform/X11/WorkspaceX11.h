#pragma once

#include "DesktopEntry.h"
#include "FolderStamps.h"
#include "Processes.h"
#include "Workspace.h"

#include <QDateTime>
#include <QHash>

#include <cstdint>

class AppCatalog;
struct xcb_connection_t;

// The front app from the X server: the root window's _NET_ACTIVE_WINDOW, then that window's
// application id (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE, or the desktop entry whose
// StartupWMClass or file name matches its WM_CLASS), name and _NET_WM_PID, read over a connection
// of our own. Running applications are found through the session-bus name they own and held by a
// pidfd; the file manager is reached through org.freedesktop.FileManager1.
class WorkspaceX11 final : public Workspace
{
public:
    // Connects to $DISPLAY; without it the front app is always unknown and unavailableReason() says why.
    explicit WorkspaceX11(const AppCatalog &catalog);
    ~WorkspaceX11() override;
    WorkspaceX11(const WorkspaceX11 &) = delete;
    WorkspaceX11 &operator=(const WorkspaceX11 &) = delete;

    FrontApp frontApp() const override;
    std::vector<std::shared_ptr<RunningProcess>> runningApplications(const QString &appId) const override;
    void findRunningApplications(const QString &appId, QObject *context, RunningFound found) const override;
    bool reveal(const QStringList &paths) override;
    void askToReveal(const QStringList &paths, QObject *context, RevealAnswered answered) override;
    bool activate(quint64 window, unsigned long time) override;
    std::optional<QString> soundSettingsName() const override;
    bool openSoundSettings() override;
    bool open(const QString &path) override;
    std::optional<QString> defaultApp(const QString &path) const override;
    QString unavailableReason() const override { return m_unavailable; }

private:
    struct Entry
    {
        QString id;
        QString name;
    };
    struct Index
    {
        QHash<QString, Entry> byId;
        QHash<QString, Entry> byWmClass; // StartupWMClass
        FolderStamps folders;
    };

    std::uint32_t atom(const char *name) const;
    // The value of a window property of the given type (any type when 0); empty when absent.
    QByteArray property(std::uint32_t window, std::uint32_t name, std::uint32_t type) const;
    const Index &index() const;
    // The desktop entry of the sound settings whose program is installed.
    std::optional<DesktopEntry> soundSettings() const;

    const AppCatalog &m_catalog;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    QString m_unavailable;
    mutable QHash<QByteArray, std::uint32_t> m_atoms;
    mutable Index m_index;
    PosixProcesses m_processes;
};
