/*
 * Keeps which tools are switched on, the page shown and the highlighted row, and works out the
 * rest from the tools each time it is asked. Lists, problems, tallies and the headline are not
 * cached, so changed() is all a view needs to read them afresh. A switch goes through setOn(),
 * which updates the set, announces it, stores it and then has apply() bring the tools in line.
 * Keys and panel openings change only the page and the selection.
 */
#include "Suite.h"

#include "Clock.h"
#include "SettingsStore.h"
#include "SuiteContext.h"
#include "ToolCatalog.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

#include <QJsonArray>
#include <QPointer>

#include <algorithm>

const QString Suite::enabledToolsKey = QStringLiteral("EnabledTools");

const QStringList &Suite::menuBarPriority()
{
    // Built on the first call and kept, so later calls return the same list.
    static const QStringList ids = [] {
        QStringList out;
        for (const ToolDescriptor *tool : QuilloTools::menuBarPriority())
            out << tool->app.slug;
        return out;
    }();
    return ids;
}

Suite::Suite(std::vector<std::unique_ptr<ToolModule>> tools, SettingsStore &defaults, const Clock &clock,
             QObject *parent)
    : QObject(parent), m_tools(std::move(tools)), m_defaults(defaults), m_clock(clock)
{
    // m_toolViews holds the same tools in the same order without owning them.
    for (const auto &tool : m_tools) {
        m_toolViews.push_back(tool.get());
        connect(tool.get(), &ToolModule::changed, this, &Suite::changed);
    }
    // With nothing stored the set stays empty and no tool is on. An id that matches no tool stays
    // in the set, so setOn() writes it back.
    if (const auto ids = m_defaults.stringList(enabledToolsKey)) {
        for (const QString &id : *ids)
            m_enabled.insert(id);
    }
}

Suite::~Suite()
{
    // The tools go first, while the settings store and the clock they were given still exist.
    for (auto &tool : m_tools)
        disconnect(tool.get(), nullptr, this, nullptr);
    m_tools.clear();
}

ToolModule *Suite::tool(const QString &id) const
{
    for (ToolModule *tool : m_toolViews) {
        if (tool->id() == id)
            return tool;
    }
    return nullptr;
}

void Suite::setRoute(const Route &route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT changed();
}

void Suite::apply()
{
    // Runs over all tools after each switch, so activate() and deactivate() must accept a tool
    // that is already in that state.
    for (ToolModule *tool : m_toolViews) {
        if (m_enabled.contains(tool->id()) && tool->isSupported())
            tool->activate();
        else
            tool->deactivate();
    }
}

void Suite::setOn(bool on, ToolModule *tool)
{
    if (!tool)
        return;
    if (on)
        m_enabled.insert(tool->id());
    else
        m_enabled.remove(tool->id());
    // Listeners run here with the new set, before it is stored and before the tool starts or
    // stops.
    Q_EMIT changed();

    QStringList ids(m_enabled.begin(), m_enabled.end());
    // A QSet has no fixed order; sorting makes the stored list the same for the same tools.
    ids.sort();
    m_defaults.setValue(enabledToolsKey, QJsonArray::fromStringList(ids));
    apply();
}

bool Suite::isOn(const ToolModule *tool) const
{
    // Tells only the user's choice: a tool that is switched on but not supported gives true here,
    // yet is listed in offTools().
    return tool && m_enabled.contains(tool->id());
}

std::vector<ToolModule *> Suite::onTools() const
{
    std::vector<ToolModule *> out;
    for (ToolModule *tool : m_toolViews) {
        if (m_enabled.contains(tool->id()) && tool->isSupported())
            out.push_back(tool);
    }
    return out;
}

std::vector<ToolModule *> Suite::offTools() const
{
    std::vector<ToolModule *> out;
    for (ToolModule *tool : m_toolViews) {
        // The exact opposite of the test in onTools(), so each tool is in one of the two lists and
        // never in both.
        if (!(m_enabled.contains(tool->id()) && tool->isSupported()))
            out.push_back(tool);
    }
    return out;
}

int Suite::onCount() const
{
    return static_cast<int>(onTools().size());
}

QStringList Suite::homeOrder() const
{
    QStringList ids;
    for (ToolModule *tool : onTools())
        ids << tool->id();
    for (ToolModule *tool : offTools())
        ids << tool->id();
    return ids;
}

std::optional<MenuBarOverride> Suite::menuBarOverride() const
{
    // The first running tool in priority order that offers an override wins, whatever its place in
    // factory order.
    for (const QString &id : menuBarPriority()) {
        ToolModule *candidate = tool(id);
        if (!candidate || !candidate->isRunning())
            continue;
        if (auto override = candidate->menuBarOverride())
            return override;
    }
    return std::nullopt;
}

bool Suite::needsAttention() const
{
    return std::any_of(m_toolViews.begin(), m_toolViews.end(),
                       [](ToolModule *tool) { return tool->isRunning() && tool->needsAttention(); });
}

std::vector<Suite::Problem> Suite::problems() const
{
    std::vector<Problem> out;
    for (ToolModule *tool : m_toolViews) {
        if (!tool->isRunning())
            continue;
        if (auto attention = tool->attention())
            out.push_back({tool, std::move(*attention)});
    }
    return out;
}

std::vector<ToolTally> Suite::ledger() const
{
    std::vector<ToolTally> out;
    for (ToolModule *tool : m_toolViews) {
        if (!tool->isRunning())
            continue;
        // A tally of 0 is left out here, though it still makes hasCountingTools() true.
        if (auto tally = tool->today(); tally && tally->count >= 1)
            out.push_back(*tally);
    }
    return out;
}

bool Suite::hasCountingTools() const
{
    return std::any_of(m_toolViews.begin(), m_toolViews.end(),
                       [](ToolModule *tool) { return tool->isRunning() && tool->today().has_value(); });
}

Suite::Headline Suite::headline() const
{
    // Problems come before the count: with three tools on and one needing attention, the text is
    // "1 tool needs you".
    const auto p = problems().size();
    if (p >= 1)
        return {p == 1 ? QStringLiteral("1 tool needs you") : QString::number(p) + QStringLiteral(" tools need you"), true};
    const int n = onCount();
    if (n == 0)
        return {QStringLiteral("No tools on yet"), false};
    if (n == 1)
        return {QStringLiteral("1 tool on, working"), false};
    return {QString::number(n) + QStringLiteral(" tools on, all working"), false};
}

void Suite::menuDidOpen()
{
    // More than a minute after closing, the panel starts at the hub again; at exactly 60000 ms it
    // keeps its page. The route is set directly because changed() follows below anyway.
    if (m_closedAt && m_closedAt->msecsTo(m_clock.now()) > 60000)
        m_route = Route::hub();
    m_closedAt.reset();
    // Statuses and quick actions that depend on the time are read again on every opening.
    Q_EMIT changed();
}

void Suite::menuDidClose()
{
    m_closedAt = m_clock.now();
    m_selection.reset();
    Q_EMIT changed();
}

bool Suite::handleKey(quint16 code, bool command)
{
    if (m_route.kind != Route::Kind::Hub)
        return false;
    // With the modifier held only the comma is used, so a modified arrow or Return is passed on.
    if (command) {
        if (code == KeyComma) {
            setRoute(Route::settings());
            return true;
        }
        return false;
    }
    switch (code) {
    case KeyDownArrow:
    case KeyUpArrow: {
        const QStringList order = homeOrder();
        if (order.isEmpty())
            return false;
        const qsizetype count = order.size();
        const int step = code == KeyDownArrow ? 1 : -1;
        // Stays -1 when nothing is selected or the selected id is no longer listed.
        const qsizetype at = m_selection ? order.indexOf(*m_selection) : -1;
        qsizetype next = 0;
        // Adding count keeps the remainder from going negative: with 9 rows, up from row 0 gives
        // (0 - 1 + 9) % 9 = 8, and down from row 8 gives 0. Without a current row, down takes the
        // first and up the last.
        if (at >= 0)
            next = (at + step + count) % count;
        else
            next = step > 0 ? 0 : count - 1;
        m_selection = order.at(next);
        Q_EMIT changed();
        return true;
    }
    case KeyReturn:
    case KeyKeypadEnter:
    case KeyRightArrow: {
        // Without a highlighted row the key is not used, so a focused control can still receive
        // it.
        if (!m_selection)
            return false;
        ToolModule *selected = tool(*m_selection);
        if (!selected)
            return false;
        setRoute(Route::tool(selected->id()));
        return true;
    }
    default:
        return false;
    }
}

void Suite::willTerminate()
{
    // Reaches the tools that are switched off too.
    for (ToolModule *tool : m_toolViews)
        tool->willTerminate();
}

ToolModule *Suite::routeTool() const
{
    // Null on the other pages, and also for an id that no tool has.
    return m_route.kind == RouteKind::Tool ? tool(m_route.toolId) : nullptr;
}

QList<ToolModule *> Suite::onToolList() const
{
    const auto tools = onTools();
    return QList<ToolModule *>(tools.begin(), tools.end());
}

QList<ToolModule *> Suite::offToolList() const
{
    const auto tools = offTools();
    return QList<ToolModule *>(tools.begin(), tools.end());
}

QVariantList Suite::problemList() const
{
    QVariantList out;
    for (const Problem &problem : problems()) {
        // The fix itself is not in the map; a view passes the tool to fixProblem() instead.
        out.append(QVariantMap{{QStringLiteral("tool"), QVariant::fromValue(problem.tool)},
                               {QStringLiteral("message"), problem.attention.message},
                               {QStringLiteral("fixTitle"), problem.attention.fixTitle}});
    }
    return out;
}

QVariantList Suite::ledgerList() const
{
    QVariantList out;
    for (const ToolTally &tally : ledger())
        out.append(QVariantMap{{QStringLiteral("count"), tally.count}, {QStringLiteral("label"), tally.label}});
    return out;
}

void Suite::fixProblem(ToolModule *tool)
{
    if (!tool)
        return;
    // Asked again because the problem may have gone since the card was drawn; then the tool's page
    // opens.
    if (auto attention = tool->attention(); attention && attention->fix) {
        attention->fix();
        return;
    }
    setRoute(Route::tool(tool->id()));
}

SuiteContext *Suite::contextFor(ToolModule *tool)
{
    if (!tool)
        return nullptr;
    if (SuiteContext *existing = m_contexts.value(tool->id()))
        return existing;
    // The context is a child of the suite and outlives its members during destruction, so its
    // callbacks check this pointer before they use the suite.
    QPointer<Suite> self(this);
    auto *context = new SuiteContext(
        tool->app(), [self, tool] { return self && self->isOn(tool); },
        [self, tool](bool on) {
            if (self)
                self->setOn(on, tool);
        },
        tool->isSupported(),
        [self] {
            if (self)
                self->goHome();
        },
        this);
    // Passes on every change of the suite, not just those of this tool.
    connect(this, &Suite::changed, context, &SuiteContext::changed);
    m_contexts.insert(tool->id(), context);
    return context;
}

QVariantMap Suite::briefFor(const QString &id) const
{
    const ToolBrief brief = ToolBrief::of(id);
    // Records become maps so that views can read the fields by name.
    QVariantList uses;
    for (const ToolBrief::Use &use : brief.uses)
        uses.append(QVariantMap{{QStringLiteral("symbol"), use.symbol}, {QStringLiteral("text"), use.text}});
    return {{QStringLiteral("pitch"), brief.pitch}, {QStringLiteral("uses"), uses}};
}
