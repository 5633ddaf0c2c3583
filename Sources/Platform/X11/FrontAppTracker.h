#pragma once

#include "Workspace.h"

// The desktop as a tool that acts on the user's app sees it: our own windows (the suite's panel,
// a tool's window or heads-up display) are never the front app. While one of them is active, the
// front app is the last app of another process this tracker saw in front, so a screenshot is not
// named after our panel, nor a paste judged by it. Everything else is the workspace's own answer.
// Main thread only.
class FrontAppTracker final : public Workspace
{
public:
    explicit FrontAppTracker(Workspace &workspace);
    FrontAppTracker(Workspace &workspace, qint64 ownPid);

    // Whether the app's window belongs to the process `ownPid`.
    static bool isOurs(const FrontApp &app, qint64 ownPid);
    // The same for this process.
    static bool isOurs(const FrontApp &app);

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
    QString unavailableReason() const override;

private:
    Workspace &m_workspace;
    const qint64 m_ownPid;
    mutable FrontApp m_lastOther;
};
