/*
 * Holds the common behaviour of a tool: activate() and deactivate() wrap start() and stop() with a
 * running flag and a system version check, and emit changed() after each real switch. The other
 * getters give neutral defaults, such as no attention, no tally and no quick action. The quick
 * action helpers and needsAttention() ask quickAction() and attention() afresh on each call.
 */
#include "ToolModule.h"

#include "SettingsStore.h"

ToolModule::ToolModule(const QuilloApp &app, QString tagline, ToolGroup group, OperatingSystemVersion minimumOS,
                       std::unique_ptr<SettingsStore> defaults, const SystemInfo &systemInfo, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_tagline(std::move(tagline))
    , m_group(group)
    , m_minimumOS(minimumOS)
    , m_defaults(std::move(defaults))
    , m_systemInfo(systemInfo)
{
    Q_ASSERT(m_defaults);
}

// Defined here, where SettingsStore is a complete type, as deleting the owned store requires.
ToolModule::~ToolModule() = default;

bool ToolModule::isSupported() const
{
    return m_systemInfo.isAtLeast(m_minimumOS);
}

std::optional<QString> ToolModule::unsupportedReason() const
{
    if (m_systemInfo.isAtLeast(m_minimumOS))
        return std::nullopt;
    QString text = QStringLiteral("Needs system version ") + QString::number(m_minimumOS.major);
    // A minor version of 0 is left out: 12 and 0 give "12", while 12 and 3 give "12.3".
    if (m_minimumOS.minor >= 1)
        text += QLatin1Char('.') + QString::number(m_minimumOS.minor);
    return text;
}

QString ToolModule::unsupportedNotice() const
{
    const auto reason = unsupportedReason();
    if (!reason)
        return {};
    return *reason + QStringLiteral(". This computer has ") + m_systemInfo.versionText() + QLatin1Char('.');
}

void ToolModule::activate()
{
    if (m_isRunning)
        return;
    // Asked of the system directly, so a subclass cannot talk the base into starting.
    if (!m_systemInfo.isAtLeast(m_minimumOS))
        return;
    // The flag is set after start() returns, so the tool does not yet count as running while it
    // starts; changed() comes last, when listeners can read the new state.
    start();
    m_isRunning = true;
    Q_EMIT changed();
}

void ToolModule::deactivate()
{
    if (!m_isRunning)
        return;
    // The flag stays set while stop() runs and is cleared before listeners hear of the change.
    stop();
    m_isRunning = false;
    Q_EMIT changed();
}

QString ToolModule::status() const
{
    return QStringLiteral("On");
}

std::optional<ToolAttention> ToolModule::attention() const
{
    return std::nullopt;
}

bool ToolModule::needsAttention() const
{
    return attention().has_value();
}

std::optional<ToolTally> ToolModule::today() const
{
    return std::nullopt;
}

std::optional<ToolAction> ToolModule::quickAction() const
{
    return std::nullopt;
}

QUrl ToolModule::panel() const
{
    return {};
}

std::optional<MenuBarOverride> ToolModule::menuBarOverride() const
{
    return std::nullopt;
}

void ToolModule::willTerminate()
{
    // Does nothing for a tool that is already stopped, so no extra changed() is sent.
    deactivate();
}

QString ToolModule::quickActionTitle() const
{
    const auto action = quickAction();
    return action ? action->title : QString();
}

QString ToolModule::quickActionHelp() const
{
    const auto action = quickAction();
    // An action without help text is explained by its title; without an action the text is empty.
    return action ? action->help.value_or(action->title) : QString();
}

void ToolModule::performQuickAction()
{
    // An action may carry no callable, and calling an empty std::function would throw.
    if (const auto action = quickAction(); action && action->perform)
        action->perform();
}
