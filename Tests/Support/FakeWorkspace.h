#pragma once

#include "Workspace.h"

#include <QHash>
#include <QPointer>

// A process of the fake process table: records the signals it got; one that ignores the polite
// request stays until it is forced.
class FakeProcess final : public RunningProcess
{
public:
    explicit FakeProcess(qint64 pid, bool ignoresTerminate = false) : m_pid(pid), m_ignoresTerminate(ignoresTerminate) {}

    qint64 pid() const override { return m_pid; }
    bool isTerminated() const override { return m_terminated; }
    void terminate() override
    {
        received << QStringLiteral("TERM");
        m_terminated = m_terminated || !m_ignoresTerminate;
    }
    void forceTerminate() override
    {
        received << QStringLiteral("KILL");
        m_terminated = true;
    }

    QStringList received; // "TERM", "KILL", in order

private:
    qint64 m_pid;
    bool m_ignoresTerminate;
    bool m_terminated = false;
};

// The front app and the process table that the test sets, and the items it was asked to reveal.
class FakeWorkspace final : public Workspace
{
public:
    FrontApp front;
    QHash<QString, std::vector<std::shared_ptr<FakeProcess>>> processes; // app id -> its processes
    bool fileManager = true;
    QList<QStringList> revealed;
    std::optional<QString> soundSettings; // the sound settings' name; none installed by default
    int soundSettingsOpened = 0;
    QHash<QString, QString> defaultApps; // file path -> the desktop-entry id that opens it
    QStringList openedFiles;
    mutable int frontAppQuestions = 0;
    // Which copies run is answered only by answerRunning(), as a slow bus would, in place of at once.
    bool answersLater = false;
    QList<std::pair<quint64, unsigned long>> activations; // window, the user's time

    FrontApp frontApp() const override
    {
        ++frontAppQuestions;
        return front;
    }
    bool activate(quint64 window, unsigned long time) override
    {
        activations.append({window, time});
        return true;
    }
    std::vector<std::shared_ptr<RunningProcess>> runningApplications(const QString &appId) const override
    {
        std::vector<std::shared_ptr<RunningProcess>> out;
        for (const auto &process : processes.value(appId)) {
            if (!process->isTerminated())
                out.push_back(process);
        }
        return out;
    }
    void findRunningApplications(const QString &appId, QObject *context, RunningFound found) const override
    {
        if (!answersLater)
            return Workspace::findRunningApplications(appId, context, std::move(found));
        m_held.push_back([this, appId, context = QPointer<QObject>(context), found = std::move(found)] {
            if (context)
                found(runningApplications(appId));
        });
    }
    int heldAnswers() const { return int(m_held.size()); }
    // Gives every answer held so far, from the process table as it is now.
    void answerRunning()
    {
        for (const auto &answer : std::exchange(m_held, {}))
            answer();
    }
    bool reveal(const QStringList &paths) override
    {
        if (!fileManager)
            return false;
        revealed << paths;
        return true;
    }

    std::optional<QString> soundSettingsName() const override { return soundSettings; }
    bool openSoundSettings() override
    {
        if (!soundSettings)
            return false;
        ++soundSettingsOpened;
        return true;
    }

    bool open(const QString &path) override
    {
        openedFiles << path;
        return true;
    }
    std::optional<QString> defaultApp(const QString &path) const override
    {
        const auto it = defaultApps.constFind(path);
        return it == defaultApps.cend() ? std::nullopt : std::make_optional(*it);
    }

    // Puts an app in front: its id, its name and a process number.
    void setFront(const QString &id, const QString &name)
    {
        front = FrontApp{id, name, 4242};
    }

private:
    mutable std::vector<std::function<void()>> m_held;
};
