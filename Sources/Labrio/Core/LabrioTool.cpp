/*
 * Wraps the rename engine as a suite tool and turns its state into what the suite displays.
 * Starting makes the app tracker, ends any pause and starts the engine, which asks the tracker for
 * the last app through a callback. The status, attention and undo texts are worked out from the
 * engine at each call, so no copy of its state is kept here.
 */
#include "LabrioTool.h"

#include "Clock.h"
#include "LabrioApp.h"
#include "Paths.h"
#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &LabrioTool::descriptor()
{
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Labrio"), QStringLiteral("labrio"), QStringLiteral("text.viewfinder")),
        .brief = {u"Renames each new screenshot from the text in it, so “Screenshot From 2026-10-15 10-42-17.png” becomes "
            u"“Stripe invoice settings”. The text is read on your computer."_s,
            {{u"folder"_s, u"Access to the folder your screenshots save to"_s}}},
        .olderName = QStringLiteral("Labrio"),
        .makeTool = makeTool<LabrioTool>,
        .standAlone = {.makeApp = makeApp<LabrioApp>,
                       .panel = u"qrc:/qt/qml/Labrio/qml/LabrioPanelWindow.qml"_s,
                       .iconDescription = u"viewfinder icon"_s,
                       .traySymbol = u"camera.viewfinder"_s},
    };
    return tool;
}

// The engine's callback goes through tracker(), which uses the workspace, the window inspector and
// the tracker pointer. Those members are declared before the engine, so they are ready when it is
// built and outlive it on destruction.
LabrioTool::LabrioTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Names new screenshots from their text"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_clock(platform.clock())
    , m_workspace(platform.workspace())
    , m_windows(platform.windowInspector())
    , m_engine(ShotEngine::Services{platform.screenshots(), platform.folderWatcher(), platform.scheduler(), platform.clock(),
                                    platform.textRecognizer(), platform.workspace()},
               defaults(), descriptor().app.supportDirectory(platform.paths()),
               platform.paths().userFolder(Paths::UserFolder::Home), platform.clock().now(),
               [this] { return tracker().lastApp(); })
{
    forward(&m_engine);
}

LabrioTool::~LabrioTool() = default;

AppTracker &LabrioTool::tracker() const
{
    if (!m_tracker)
        m_tracker = std::make_unique<AppTracker>(m_workspace, m_windows);
    return *m_tracker;
}

void LabrioTool::start()
{
    // Called for its side effect: the tracker notes the app in front as soon as it is made, before
    // the engine can ask for it.
    tracker();
    // Turning the tool on always ends a pause.
    m_engine.setPaused(false);
    m_engine.start();
}

void LabrioTool::stop()
{
    // The tracker is kept, so the app in front is still followed while the tool is off.
    m_engine.stop();
}

QString LabrioTool::status() const
{
    switch (m_engine.status()) {
    case ShotEngine::Status::Paused:
        return QStringLiteral("Paused");
    case ShotEngine::Status::NoAccess:
        return QStringLiteral("Needs access to ") + m_engine.displayFolder();
    case ShotEngine::Status::Watching:
        break;
    }
    // Both sides are converted to local time before the dates are compared, so the count starts
    // again at the user's midnight, not at midnight UTC.
    const QDate today = m_clock.now().toLocalTime().date();
    const auto renamedToday = std::count_if(m_engine.history().cbegin(), m_engine.history().cend(),
                                            [&](const RenameRecord &r) { return r.date.toLocalTime().date() == today; });
    if (renamedToday >= 1)
        return QStringLiteral("%1 renamed today").arg(renamedToday);
    return QStringLiteral("Watching ") + m_engine.displayFolder();
}

std::optional<ToolAttention> LabrioTool::attention() const
{
    if (m_engine.status() != ShotEngine::Status::NoAccess)
        return std::nullopt;
    // No fix action: the suite opens Labrio's page, which says which folder and why.
    return ToolAttention{QStringLiteral("Labrio can't open %1, where your screenshots save.").arg(m_engine.displayFolder()),
                         QStringLiteral("Open Labrio"), {}};
}

std::optional<ToolTally> LabrioTool::today() const
{
    // A count of zero is still returned as a tally, whereas status() falls back to the watching
    // line when nothing was renamed today.
    return ToolTally{m_engine.stats().count(1), QStringLiteral("renamed")};
}

std::optional<ToolAction> LabrioTool::quickAction() const
{
    if (m_engine.history().isEmpty())
        return std::nullopt;
    const RenameRecord &newest = m_engine.history().constFirst();
    // Only the first history entry is considered, so once it is undone no older rename is offered.
    // The limit is exclusive: at 119,999 ms the action is still there, at 120,000 ms it is gone.
    if (newest.undone || newest.date.msecsTo(m_clock.now()) >= undoSeconds * 1000)
        return std::nullopt;
    // The action keeps the id and not the record, since the reference into the history may not
    // survive a later change. It also holds a bare pointer to the engine, so it must not be run
    // after this tool is destroyed.
    ShotEngine *engine = &m_engine;
    const QUuid id = newest.id;
    return ToolAction{QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"),
                      QStringLiteral("Rename %1 back to %2").arg(newest.newName, newest.originalName),
                      [engine, id] { engine->undo(id); }};
}

QUrl LabrioTool::panel() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Labrio/qml/PanelView.qml"));
}
