/*
 * Presents the desktop cleaner as one tool among others: its descriptor, its status line, a
 * warning when the folder can't be used, and a one-click action. The tool owns the rules and the
 * cleaner, which works on those same rules. The texts and actions are derived from the cleaner's
 * state at each call, so nothing here has to be kept in step with it.
 */
#include "TabuloTool.h"

#include "Clock.h"
#include "Paths.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "SortRule.h"
#include "SourceProblem.h"
#include "TabuloApp.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {
QString files(qint64 n)
{
    return n == 1 ? QStringLiteral("file") : QStringLiteral("files");
}
}

const ToolDescriptor &TabuloTool::descriptor()
{
    // Built once, at the first call. The stand-alone app reads it as well, which gives both the
    // same support folder, though each opens a settings domain of its own.
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Tabulo"), QStringLiteral("tabulo"), QStringLiteral("tray.and.arrow.down.fill")),
        .brief = {u"Sorts the loose files on your Desktop into Images, Documents and Installers with one click, and puts "
            u"them back with Undo."_s,
            {{u"folder"_s, u"Access to your Desktop, to list and move files"_s}}},
        .olderName = QStringLiteral("Tabulo"),
        .makeTool = makeTool<TabuloTool>,
        .standAlone = {.makeApp = makeApp<TabuloApp>,
                       .panel = u"qrc:/qt/qml/Tabulo/qml/TabuloPanelWindow.qml"_s,
                       .iconDescription = u"tray icon"_s,
                       .traySymbol = u"tray.and.arrow.down"_s},
    };
    return tool;
}

TabuloTool::TabuloTool(Platform &platform, QObject *parent) : TabuloTool(platform, CleanerWorker::Mode::Thread, parent) {}

TabuloTool::TabuloTool(Platform &platform, CleanerWorker::Mode worker, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Sorts loose Desktop files into folders"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_clock(platform.clock())
    , m_rules(descriptor().app.supportDirectory(platform.paths()), platform.paths())
    , m_cleaner(m_rules, std::nullopt, defaults(), descriptor().app.supportDirectory(platform.paths()), platform,
                std::nullopt, worker)
{
    forward(&m_cleaner);
}

void TabuloTool::start()
{
    m_cleaner.rescan();
}

// Ends only the watching; the cleaner and its rules live as long as the tool, so start can scan
// again.
void TabuloTool::stop()
{
    m_cleaner.stopWatching();
}

QString TabuloTool::folderName() const
{
    return QDir(m_cleaner.source()).dirName();
}

bool TabuloTool::recentlyCleaned() const
{
    const auto &record = m_cleaner.lastClean();
    // Without a record there is nothing recent. A record dated later than the clock, as after the
    // clock is set back, gives a negative span and counts as recent.
    return record && record->date.msecsTo(m_clock.now()) < recentSeconds * 1000;
}

QString TabuloTool::status() const
{
    const DesktopCleaner::Status &status = m_cleaner.status();
    if (status.kind == DesktopCleaner::Status::Kind::NoAccess)
        return QStringLiteral("Needs access to ") + folderName();
    // Loose files come before the report of a clean, so a file that turns up right after one shows
    // as "1 loose file on Desktop".
    if (const int total = m_cleaner.scan().total(); total != 0)
        return QString::number(total) + QStringLiteral(" loose ") + files(total) + QStringLiteral(" on ") + folderName();
    if (status.kind == DesktopCleaner::Status::Kind::Cleaned && recentlyCleaned()) {
        // Trashed files count as put away too: 3 moved and 1 trashed read "Put away 4 files just
        // now".
        const int sum = status.moved + status.trashed;
        return QStringLiteral("Put away ") + QString::number(sum) + QLatin1Char(' ') + files(sum)
            + QStringLiteral(" just now");
    }
    return folderName() + QStringLiteral(" is tidy");
}

std::optional<ToolAttention> TabuloTool::attention() const
{
    if (m_cleaner.status().kind != DesktopCleaner::Status::Kind::NoAccess)
        return std::nullopt;
    // What Tabulo's own page says: there is no access to grant on this desktop, only a folder
    // that is missing or whose permissions keep us out.
    const QString path = SortRule::tildePath(m_cleaner.source(), m_cleaner.paths().userFolder(Paths::UserFolder::Home));
    // The reason is looked up on disk at this moment, while the cleaner's status dates from
    // earlier. If the folder has become usable since, the sentence falls back to "couldn't be
    // opened."
    return ToolAttention{SourceProblem::title(folderName()) + QStringLiteral(". ")
                             + SourceProblem::reason(SourceProblem::of(m_cleaner.source()), path),
                         QStringLiteral("Open Tabulo"), {}};
}

std::optional<ToolTally> TabuloTool::today() const
{
    return ToolTally{m_cleaner.stats().count(1), QStringLiteral("tidied")};
}

std::optional<ToolAction> TabuloTool::quickAction() const
{
    const DesktopCleaner::Status &status = m_cleaner.status();
    // The method is const but the actions change the cleaner. They hold a plain pointer to a
    // member of this tool, so an action must not be run after the tool is gone.
    DesktopCleaner *cleaner = const_cast<DesktopCleaner *>(&m_cleaner);
    // Undo is tested before the loose files, the reverse of status(): shortly after a clean, Undo
    // stays on offer even when new files have arrived, and Clean returns once the clean is no
    // longer recent.
    if (status.kind == DesktopCleaner::Status::Kind::Cleaned && recentlyCleaned())
        return ToolAction{QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"),
                          QStringLiteral("Put the files back where they were"), [cleaner] { cleaner->undo(); }};
    if (status.kind == DesktopCleaner::Status::Kind::NoAccess)
        return std::nullopt;
    if (m_cleaner.scan().total() >= 1)
        return ToolAction{QStringLiteral("Clean"), QStringLiteral("sparkles"), QStringLiteral("Put the loose files away now"),
                          [cleaner] { cleaner->clean(); }};
    return std::nullopt;
}

QUrl TabuloTool::panel() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tabulo/qml/PanelView.qml"));
}
