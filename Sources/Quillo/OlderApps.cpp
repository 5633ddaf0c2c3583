/*
 * Finds stand-alone copies of the suite's tools, describes them for a banner and retires them on
 * request. A search reads the desktop entries at once, then asks the workspace for running
 * processes and publishes the result after the last answer. Retiring works on a snapshot of that
 * result: it asks the processes to quit, and after a delay forces the rest, moves the files,
 * searches again and reports what stayed behind. Both the search and the delayed step can outlast
 * the state they started from, so each holds its own data.
 */
#include "OlderApps.h"

#include "AppCatalog.h"
#include "DesktopEntry.h"
#include "Paths.h"
#include "Platform.h"
#include "QuilloApp.h"
#include "ToolDescriptor.h"
#include "Trash.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {
QString idOf(const QString &slug)
{
    return QuilloApp::bundlePrefix() + QLatin1Char('.') + slug;
}

bool exists(const QString &path)
{
    // A dangling link is still something to move.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// What retiring a copy moves: its entry and its program.
QStringList pathsOf(const OlderApps::Found &found)
{
    // The entry comes before the program, and an absent one is skipped; a copy that only runs
    // gives an empty list.
    QStringList paths;
    for (const auto &path : {found.installed, found.executable}) {
        if (path)
            paths << *path;
    }
    return paths;
}
}

const std::vector<OlderApps::App> &OlderApps::apps()
{
    // Built once, so its order and length stay fixed and an index into it also identifies the
    // matching search entry.
    static const std::vector<App> table = [] {
        std::vector<App> apps;
        for (const ToolDescriptor *tool : QuilloTools::all())
            apps.push_back({tool->app.slug, tool->olderName});
        return apps;
    }();
    return table;
}

const QHash<QString, QString> &OlderApps::renamed()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> names;
        for (const ToolDescriptor *tool : QuilloTools::all()) {
            // Only tools whose name changed are listed; a missing slug means the older name still
            // holds.
            if (tool->olderName != tool->app.name)
                names.insert(tool->app.slug, tool->app.name);
        }
        return names;
    }();
    return names;
}

std::optional<QString> OlderApps::bundleID(const QString &path)
{
    const auto entry = DesktopEntry::read(path);
    // Hidden=true marks an entry as deleted in the desktop entry format, so such a copy counts as
    // not installed.
    if (!entry || !entry->isApplication() || entry->value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    QString id = QFileInfo(path).fileName();
    if (!id.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    // The length of ".desktop".
    id.chop(8);
    return id;
}

OlderApps::OlderApps(QStringList folders, QString home, Workspace &workspace, Trash &trash, Scheduler &scheduler,
                     QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
    , m_home(QDir::cleanPath(home))
    , m_workspace(workspace)
    , m_trash(trash)
    , m_scheduler(scheduler)
{
}

OlderApps::OlderApps(Platform &platform, QObject *parent)
    : OlderApps(platform.appCatalog().applicationFolders(), platform.paths().userFolder(Paths::UserFolder::Home),
                platform.workspace(), platform.trash(), platform.scheduler(), parent)
{
}

OlderApps::~OlderApps() = default;

std::optional<QString> OlderApps::executableInHome(const QString &entry) const
{
    const auto values = DesktopEntry::read(entry);
    if (!values)
        return std::nullopt;
    const QString program = DesktopEntry::program(values->value(QStringLiteral("Exec")));
    // Only a program named by its full path inside the home folder belongs to the copy alone;
    // one found on the PATH or installed for the whole system is never touched.
    if (!QDir::isAbsolutePath(program))
        return std::nullopt;
    // Cleaned before the prefix test, so "/home/u/../v/tool" is compared as "/home/v/tool" and
    // falls outside "/home/u".
    const QString path = QDir::cleanPath(program);
    // The added slash keeps "/home/u2/tool" from passing as inside "/home/u". An empty or root
    // home would match far too much, so then no program qualifies.
    if (m_home.isEmpty() || m_home == QLatin1String("/") || !path.startsWith(m_home + QLatin1Char('/')))
        return std::nullopt;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// One search: every older application in the suite's order, and how many answers are still due.
struct OlderApps::Search
{
    // Parallel to apps(): the same index means the same application.
    std::vector<Found> entries;
    size_t due = 0;
};

void OlderApps::refresh()
{
    // The callbacks share ownership of the search, while m_search only marks which one is newest.
    auto search = std::make_shared<Search>();
    m_search = search;
    search->entries.resize(apps().size());
    // The full count is set before the first question; counting up while asking would let an
    // immediate answer reach zero early and publish a partial result.
    search->due = apps().size();
    for (size_t i = 0; i < apps().size(); ++i) {
        const App &app = apps()[i];
        const QString id = idOf(app.slug);
        Found &entry = search->entries[i];
        for (const QString &folder : m_folders) {
            const QString candidate = QDir(folder).filePath(id + QStringLiteral(".desktop"));
            // Folders are tried in order and the first usable entry wins; a hidden or unreadable
            // one does not end the search.
            if (bundleID(candidate) == id) {
                entry.installed = candidate;
                break;
            }
        }
        if (entry.installed)
            entry.executable = executableInHome(*entry.installed);
        entry.appName = app.name;
        const auto now = renamed().constFind(app.slug);
        // An older name "A" for a tool now called "B" shows as "A (now B)".
        entry.name = now == renamed().constEnd() ? app.name : app.name + QStringLiteral(" (now ") + *now + QLatin1Char(')');
    }
    // Asked after every entry is filled in: a workspace that knows at once answers inside the call.
    for (size_t i = 0; i < apps().size(); ++i) {
        m_workspace.findRunningApplications(idOf(apps()[i].slug), this, [this, search, i](auto running) {
            search->entries[i].running = std::move(running);
            // Each answer lowers its own search's count, but the result is published only if no
            // newer refresh has replaced that search.
            if (--search->due == 0 && m_search == search) {
                m_search.reset();
                found(*search);
            }
        });
    }
}

void OlderApps::found(const Search &search)
{
    std::vector<Found> found;
    for (const Found &entry : search.entries) {
        // Entries neither installed nor running are dropped, so from here on indices no longer
        // match apps().
        if (entry.installed || !entry.running.empty())
            found.push_back(entry);
    }
    m_found = std::move(found);
    // An earlier failure message stays while copies remain and goes once none are left.
    if (m_found.empty())
        m_error.clear();
    Q_EMIT changed();
}

QString OlderApps::summary() const
{
    const auto n = m_found.size();
    if (n == 0)
        return {};
    QString subject;
    // One copy reads "A is", two "A and B are", and four "A and 3 more are".
    if (n == 1)
        subject = m_found[0].name + QStringLiteral(" is");
    else if (n == 2)
        subject = m_found[0].name + QStringLiteral(" and ") + m_found[1].name + QStringLiteral(" are");
    else
        subject = m_found[0].name + QStringLiteral(" and ") + QString::number(n - 1) + QStringLiteral(" more are");
    const bool one = n == 1;
    // True as soon as one copy lacks an entry, not only when all do. With one installed and one
    // merely running, the sentence says "installed or running"; with none installed, "running".
    const bool runningOnly = std::any_of(m_found.begin(), m_found.end(), [](const Found &f) { return !f.installed; });
    const QString state = !runningOnly ? QStringLiteral("installed")
        : trashes()                    ? QStringLiteral("installed or running")
                                       : QStringLiteral("running");
    return subject + QStringLiteral(" still ") + state + QStringLiteral(" on ") + (one ? QStringLiteral("its") : QStringLiteral("their"))
        + QStringLiteral(" own. Quillo includes ") + (one ? QStringLiteral("it") : QStringLiteral("them"))
        + QStringLiteral(" now, and running both does everything twice.");
}

bool OlderApps::trashes() const
{
    return std::any_of(m_found.begin(), m_found.end(), [](const Found &found) { return found.installed.has_value(); });
}

void OlderApps::retire()
{
    m_error.clear();
    Q_EMIT changed();
    // A refresh during the delay can replace m_found; the copy keeps the same files and process
    // objects for the later step.
    const std::vector<Found> snapshot = m_found;
    for (const Found &found : snapshot) {
        for (const auto &process : found.running)
            process->terminate();
    }

    // The step after 1.5 s finishes even when this object is gone by then: the processes are
    // still forced and the files still moved; only the refresh and the report need the object.
    QPointer<OlderApps> self(this);
    // Local references let the callback reach the services without going through this object; both
    // must outlive the delay.
    Workspace &workspace = m_workspace;
    Trash &trash = m_trash;
    // The callback holds the handle rather than a member, so destroying this object does not
    // release it.
    auto call = std::make_shared<ScheduledCall>();
    *call = m_scheduler.after(forceAfterSeconds, [call, self, snapshot, &workspace, &trash] {
        for (const Found &found : snapshot) {
            for (const auto &process : found.running) {
                // Processes that have quit by now are left alone.
                if (!process->isTerminated())
                    process->forceTerminate();
            }
        }
        QStringList paths;
        for (const Found &found : snapshot)
            paths << pathsOf(found);
        for (const QString &path : std::as_const(paths))
            trash.moveToTrash(path);
        if (!self)
            return;
        // The new search comes first, and the message is set later, from a separate check of the
        // files.
        self->refresh();

        std::vector<const Found *> left;
        QStringList leftPaths;
        for (const Found &found : snapshot) {
            QStringList still;
            for (const QString &path : pathsOf(found)) {
                // Success is judged by what is still on disk, not by an answer from the Trash, so
                // a path that was already gone does not count as left behind.
                if (exists(path))
                    still << path;
            }
            if (!still.isEmpty()) {
                left.push_back(&found);
                leftPaths << still;
            }
        }
        if (left.empty())
            return;
        // Counts applications, not files: an entry and its program left by one copy are named as
        // that one application.
        const QString what = left.size() == 1 ? left[0]->appName : QStringLiteral("%1 apps").arg(left.size());
        // Only the first leftover's folder is named, even if others lie elsewhere; it is used when
        // the file manager could not show them.
        const QString folder = QFileInfo(leftPaths.constFirst()).absolutePath();
        workspace.askToReveal(leftPaths, self, [self, what, folder](bool shown) {
            const QString where = shown ? QStringLiteral("They're selected in the file manager") : QStringLiteral("They're in ") + folder;
            self->m_error = QStringLiteral("The system didn't let Quillo move ") + what + QStringLiteral(". ") + where
                + QStringLiteral(": drag them to the Trash.");
            Q_EMIT self->changed();
        });
    });
}

QVariantList OlderApps::foundList() const
{
    QVariantList list;
    for (const Found &found : m_found) {
        // For the views, a missing entry becomes an empty string and the processes become a count.
        list << QVariantMap{{QStringLiteral("name"), found.name},
                            {QStringLiteral("installed"), found.installed.value_or(QString())},
                            {QStringLiteral("running"), int(found.running.size())}};
    }
    return list;
}
