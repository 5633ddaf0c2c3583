#pragma once

#include "Scheduler.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class Platform;
class RunningProcess;
class Trash;
class Workspace;

// Older stand-alone copies of the tools found next to the suite. Each tool was once an application
// of its own; when such a copy is still installed or running, both react to the same events and
// everything happens twice. A copy is installed as a desktop entry named after its id (the bundle
// prefix, a dot and the slug) in one of the application folders, and a running copy owns that id
// as its session-bus name. Retiring asks the running ones to quit, forces those that do not after
// 1.5 s, and moves the entries (and a program they start from inside the user's home) to the
// Trash; what the Trash refuses is shown in the file manager, with a sentence saying so.
class OlderApps : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList found READ foundList NOTIFY changed FINAL)
    Q_PROPERTY(QString summary READ summary NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    Q_PROPERTY(bool trashes READ trashes NOTIFY changed FINAL)

public:
    struct Found
    {
        QString name;    // as shown: the older name, and the current one for renamed tools
        QString appName; // the older application's own name ("Ombrel")
        std::optional<QString> installed;  // its desktop entry
        std::optional<QString> executable; // the program the entry starts, when it is inside the user's home
        std::vector<std::shared_ptr<RunningProcess>> running;
    };
    struct App
    {
        QString slug;
        QString name;
    };

    // The older applications, in the suite's order.
    static const std::vector<App> &apps();
    // Slug to the name the suite shows the tool under now.
    static const QHash<QString, QString> &renamed();
    // The id of the application whose desktop entry is at `path`; nothing when the file is not
    // the readable entry of a visible application.
    static std::optional<QString> bundleID(const QString &path);

    // Searches `folders` (in order) for entries; `home` bounds which programs may be trashed.
    OlderApps(QStringList folders, QString home, Workspace &workspace, Trash &trash, Scheduler &scheduler,
              QObject *parent = nullptr);
    // The application folders of this desktop, the user's home and the platform's services.
    explicit OlderApps(Platform &platform, QObject *parent = nullptr);
    ~OlderApps() override;

    const std::vector<Found> &entries() const { return m_found; }
    // The banner's sentence; empty when nothing was found. A copy that only runs (started from a
    // build folder, say) is said to run, not to be installed.
    QString summary() const;
    // Whether retiring moves anything to the Trash: only an installed copy's entry is moved, a
    // copy that only runs is only asked to quit.
    bool trashes() const;
    // Why the last retirement left copies behind; empty otherwise.
    QString error() const { return m_error; }

    // Searches again. Does not change `error` unless nothing is found any more. Which copies run
    // is asked of the session bus without waiting: what is found shows (`changed`) once every
    // answer is in, and a newer search replaces one still waiting.
    Q_INVOKABLE void refresh();
    // Quits, force-quits and trashes every copy found; finishes 1.5 s later and searches again.
    Q_INVOKABLE void retire();

    static constexpr double forceAfterSeconds = 1.5;

Q_SIGNALS:
    void changed();

private:
    QVariantList foundList() const;
    std::optional<QString> executableInHome(const QString &entry) const;
    struct Search;
    void found(const Search &search);

    const QStringList m_folders;
    const QString m_home;
    Workspace &m_workspace;
    Trash &m_trash;
    Scheduler &m_scheduler;
    std::vector<Found> m_found;
    QString m_error;
    std::shared_ptr<Search> m_search; // the newest search, while it waits for its answers
};
