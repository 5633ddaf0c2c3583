#include "AppTracker.h"

#include "FrontAppTracker.h"
#include "QuilloApp.h"
#include "WindowInspector.h"
#include "Workspace.h"

const QStringList &AppTracker::ignoredIds()
{
    static const QStringList ids{
        QStringLiteral("org.gnome.Screenshot"),
        QStringLiteral("gnome-screenshot"),
        QStringLiteral("org.kde.spectacle"),
        QStringLiteral("spectacle"),
        QStringLiteral("org.flameshot.Flameshot"),
        QStringLiteral("flameshot"),
        QStringLiteral("org.xfce.screenshooter"),
        QStringLiteral("xfce4-screenshooter"),
        // Labrio's own window: its app id, or its window class where no desktop entry names it.
        QuilloApp::bundlePrefix() + QStringLiteral(".labrio"),
        QStringLiteral("labrio"),
    };
    return ids;
}

AppTracker::AppTracker(const Workspace &workspace, WindowInspector &windows) : m_workspace(workspace)
{
    take(m_workspace.frontApp());
    m_watch = windows.watchActiveWindow([this] { take(m_workspace.frontApp()); });
}

AppTracker::~AppTracker() = default;

void AppTracker::take(const FrontApp &app)
{
    // Our own windows (the suite's panel, Labrio's window) are never the app the user works in.
    if (!app.id || app.id->isEmpty() || FrontAppTracker::isOurs(app) || ignoredIds().contains(*app.id, Qt::CaseInsensitive))
        return;
    m_lastApp = app.name;
}
