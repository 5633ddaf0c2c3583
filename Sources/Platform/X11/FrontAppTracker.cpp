/*
 * Wraps another workspace and passes calls straight to it, except frontApp(), which filters out
 * the tracker's own process. A frontApp() call both answers and learns: a foreign app with an id
 * or a pid is stored in m_lastOther and given back later while one of our windows is active.
 * Nothing watches for changes in between, so an app is remembered only if frontApp() was called
 * while it was in front.
 */
#include "FrontAppTracker.h"

#include <QCoreApplication>

FrontAppTracker::FrontAppTracker(Workspace &workspace) : FrontAppTracker(workspace, QCoreApplication::applicationPid())
{
}

FrontAppTracker::FrontAppTracker(Workspace &workspace, qint64 ownPid) : m_workspace(workspace), m_ownPid(ownPid)
{
}

bool FrontAppTracker::isOurs(const FrontApp &app, qint64 ownPid)
{
    // An app without a known pid counts as foreign, so it can become the remembered one.
    return app.pid && *app.pid == ownPid;
}

bool FrontAppTracker::isOurs(const FrontApp &app)
{
    return isOurs(app, QCoreApplication::applicationPid());
}

FrontApp FrontAppTracker::frontApp() const
{
    FrontApp front = m_workspace.frontApp();
    // Until a foreign app has been seen this is a default FrontApp, so callers must cope with an
    // empty answer.
    if (isOurs(front, m_ownPid))
        return m_lastOther;
    // No active window at all is an answer of its own, not one to remember.
    if (front.id || front.pid)
        m_lastOther = front;
    return front;
}

std::vector<std::shared_ptr<RunningProcess>> FrontAppTracker::runningApplications(const QString &appId) const
{
    return m_workspace.runningApplications(appId);
}

void FrontAppTracker::findRunningApplications(const QString &appId, QObject *context, RunningFound found) const
{
    m_workspace.findRunningApplications(appId, context, std::move(found));
}

bool FrontAppTracker::reveal(const QStringList &paths)
{
    return m_workspace.reveal(paths);
}

void FrontAppTracker::askToReveal(const QStringList &paths, QObject *context, RevealAnswered answered)
{
    m_workspace.askToReveal(paths, context, std::move(answered));
}

bool FrontAppTracker::activate(quint64 window, unsigned long time)
{
    return m_workspace.activate(window, time);
}

std::optional<QString> FrontAppTracker::soundSettingsName() const
{
    return m_workspace.soundSettingsName();
}

bool FrontAppTracker::openSoundSettings()
{
    return m_workspace.openSoundSettings();
}

bool FrontAppTracker::open(const QString &path)
{
    return m_workspace.open(path);
}

std::optional<QString> FrontAppTracker::defaultApp(const QString &path) const
{
    return m_workspace.defaultApp(path);
}

QString FrontAppTracker::unavailableReason() const
{
    return m_workspace.unavailableReason();
}
