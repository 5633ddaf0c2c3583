/*
 * Ties a clipboard watcher to the suite: starting and stopping the tool drives the watcher, and
 * the texts, tally and undo offer are worked out from the watcher's state each time they are asked
 * for. Nothing is cached here, so the answers follow the watcher. The descriptor supplies the name
 * and settings domain the constructor needs, and also tells how to make the tool and the
 * stand-alone app.
 */
#include "PristoTool.h"

#include "Clock.h"
#include "Platform.h"
#include "PristoApp.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &PristoTool::descriptor()
{
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Pristo"), QStringLiteral("pristo"), QStringLiteral("text.alignleft")),
        .brief = {u"Cleans text you copy from Claude Code and other terminal tools (margins, borders, hard line breaks) "
            u"and Markdown from AI chat answers, before you paste it."_s,
            {{u"doc.on.clipboard"_s, u"Reads the clipboard after you copy, on your computer"_s}}},
        .olderName = QStringLiteral("Pristo"),
        .makeTool = makeTool<PristoTool>,
        .standAlone = {.makeApp = makeApp<PristoApp>,
                       .panel = u"qrc:/qt/qml/Pristo/qml/PristoPanelWindow.qml"_s,
                       .iconDescription = u"text lines icon"_s,
                       .needsX11 = true},
    };
    return tool;
}

// The base class is initialized first, so its settings are ready when the watcher is built on
// them.
PristoTool::PristoTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Cleans text copied from terminals and AI chats"), ToolGroup::Clipboard, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_clock(platform.clock())
    , m_watcher(platform.pasteboard(), platform.workspace(), defaults(), platform.clock(), platform.scheduler())
{
    forward(&m_watcher);
}

void PristoTool::start()
{
    // Turning the tool on in the suite always ends a pause.
    m_watcher.setPaused(false);
    m_watcher.start();
}

void PristoTool::stop()
{
    m_watcher.stop();
}

QString PristoTool::cleanedTodayText(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 copy cleaned today");
    return QStringLiteral("%1 copies cleaned today").arg(count);
}

// The order sets the priority: without clipboard access the line says so even while paused, and a
// pause hides the day's count. With nothing cleaned yet the general text appears.
QString PristoTool::status() const
{
    if (m_watcher.access() != ClipboardWatcher::Access::Allowed)
        return QStringLiteral("Needs clipboard access");
    if (m_watcher.isPaused())
        return QStringLiteral("Paused");
    if (m_watcher.cleanedToday() >= 1)
        return cleanedTodayText(m_watcher.cleanedToday());
    return QStringLiteral("Cleaning copies from terminals");
}

// Uses the same access test as the status line, so the card and "Needs clipboard access" appear
// together.
std::optional<ToolAttention> PristoTool::attention() const
{
    if (m_watcher.access() == ClipboardWatcher::Access::Allowed)
        return std::nullopt;
    // No fix action: the suite opens Pristo's page, whose access row says what is missing.
    return ToolAttention{QStringLiteral("Pristo needs an X11 session to read the clipboard, so your copies aren't cleaned."),
                         QStringLiteral("Open Pristo"), {}};
}

// There is a tally even on a day without a clean, with a count of 0.
std::optional<ToolTally> PristoTool::today() const
{
    return ToolTally{m_watcher.cleanedToday(), QStringLiteral("cleaned")};
}

std::optional<ToolAction> PristoTool::quickAction() const
{
    const auto &last = m_watcher.last();
    // Without a last clean, or once the watcher can no longer restore the original, there is
    // nothing to undo.
    if (!last || !m_watcher.canRestore())
        return std::nullopt;
    // The limit is 120 * 1000 = 120000 milliseconds: at 119999 "Undo" is still offered, at 120000
    // it is gone. The time is checked only when the action is asked for.
    if (last->date.msecsTo(m_clock.now()) >= undoSeconds * 1000)
        return std::nullopt;
    // The member is mutable, so this const method can hand out a pointer that allows changes. The
    // action keeps that bare pointer and must not run after the tool is destroyed.
    ClipboardWatcher *watcher = &m_watcher;
    return ToolAction{QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), QStringLiteral("Put your last copy back as it was"),
                      [watcher] { watcher->restoreOriginal(); }};
}

QUrl PristoTool::panel() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Pristo/qml/PanelView.qml"));
}
