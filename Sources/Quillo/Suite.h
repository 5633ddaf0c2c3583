#pragma once

#include "ToolModule.h"
#include "ToolRecords.h"

#include <QDateTime>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Clock;
class SettingsStore;
class SuiteContext;

// The one controller of the suite: the nine tools in factory order, which of them the user
// switched on, the page the panel shows and the row the arrow keys highlight. It re-announces
// every change of every tool, so one observation of the suite sees everything.
class Suite : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int onCount READ onCount NOTIFY changed FINAL)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY changed FINAL)
    Q_PROPERTY(bool hasCountingTools READ hasCountingTools NOTIFY changed FINAL)
    // What the panel's views read.
    Q_PROPERTY(RouteKind routeKind READ routeKind NOTIFY changed FINAL)
    Q_PROPERTY(ToolModule *routeTool READ routeTool NOTIFY changed FINAL)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed FINAL)
    Q_PROPERTY(QString headlineText READ headlineText NOTIFY changed FINAL)
    Q_PROPERTY(bool headlineNeedsYou READ headlineNeedsYou NOTIFY changed FINAL)
    Q_PROPERTY(QList<ToolModule *> allTools READ allTools CONSTANT FINAL)
    Q_PROPERTY(QList<ToolModule *> onToolList READ onToolList NOTIFY changed FINAL)
    Q_PROPERTY(QList<ToolModule *> offToolList READ offToolList NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList problemList READ problemList NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList ledgerList READ ledgerList NOTIFY changed FINAL)

public:
    enum class RouteKind { Hub, Settings, Tool };
    Q_ENUM(RouteKind)

    // The page the panel shows.
    struct Route
    {
        using Kind = RouteKind;
        Kind kind = Kind::Hub;
        QString toolId; // only for Tool

        static Route hub() { return {}; }
        static Route settings() { return {Kind::Settings, {}}; }
        static Route tool(QString id) { return {Kind::Tool, std::move(id)}; }
        friend bool operator==(const Route &, const Route &) = default;
    };

    // One needs-you card of the home page.
    struct Problem
    {
        ToolModule *tool = nullptr;
        ToolAttention attention;
    };

    struct Headline
    {
        QString text;
        bool needsYou = false;
        friend bool operator==(const Headline &, const Headline &) = default;
    };

    // The key codes the panel's keys are known by; the keyboard bridge translates Qt keys to them.
    enum KeyCode : quint16 {
        KeyReturn = 36,
        KeyLeftBracket = 33,
        KeyComma = 43,
        KeyEscape = 53,
        KeyKeypadEnter = 76,
        KeyRightArrow = 124,
        KeyDownArrow = 125,
        KeyUpArrow = 126,
    };

    static const QStringList &menuBarPriority();
    static const QString enabledToolsKey;

    Suite(std::vector<std::unique_ptr<ToolModule>> tools, SettingsStore &defaults, const Clock &clock,
          QObject *parent = nullptr);
    ~Suite() override;

    const std::vector<ToolModule *> &tools() const { return m_toolViews; }
    ToolModule *tool(const QString &id) const;

    const Route &route() const { return m_route; }
    void setRoute(const Route &route);
    const QSet<QString> &enabled() const { return m_enabled; }
    const std::optional<QString> &selection() const { return m_selection; }

    // Starts every tool that is switched on and can run here; stops every other one.
    void apply();
    void setOn(bool on, ToolModule *tool);
    bool isOn(const ToolModule *tool) const;

    int onCount() const;
    std::vector<ToolModule *> onTools() const;
    std::vector<ToolModule *> offTools() const;
    QStringList homeOrder() const;
    std::optional<MenuBarOverride> menuBarOverride() const;
    bool needsAttention() const;
    std::vector<Problem> problems() const;
    std::vector<ToolTally> ledger() const;
    bool hasCountingTools() const;
    Headline headline() const;

    void menuDidOpen();
    void menuDidClose();
    // True when the key was used and must not reach any control. `command` is the platform's
    // command modifier held alone (Ctrl inside our windows).
    bool handleKey(quint16 code, bool command);

    void willTerminate();

    // For the views.
    RouteKind routeKind() const { return m_route.kind; }
    ToolModule *routeTool() const;
    QString selectedId() const { return m_selection.value_or(QString()); }
    QString headlineText() const { return headline().text; }
    bool headlineNeedsYou() const { return headline().needsYou; }
    QList<ToolModule *> allTools() const { return QList<ToolModule *>(m_toolViews.begin(), m_toolViews.end()); }
    QList<ToolModule *> onToolList() const;
    QList<ToolModule *> offToolList() const;
    QVariantList problemList() const;  // {tool, message, fixTitle}
    QVariantList ledgerList() const;   // {count, label}
    Q_INVOKABLE void goHome() { setRoute(Route::hub()); }
    Q_INVOKABLE void openSettings() { setRoute(Route::settings()); }
    Q_INVOKABLE void openTool(const QString &id) { setRoute(Route::tool(id)); }
    Q_INVOKABLE bool isToolOn(ToolModule *tool) const { return isOn(tool); }
    Q_INVOKABLE void setToolOn(ToolModule *tool, bool on) { setOn(on, tool); }
    // The card's button: the tool's own fix, else its page.
    Q_INVOKABLE void fixProblem(ToolModule *tool);
    // What a tool's page hands the tool's views; one per tool, owned by the suite.
    Q_INVOKABLE SuiteContext *contextFor(ToolModule *tool);
    // The catalog entry of a tool: {pitch, uses: [{symbol, text}]}.
    Q_INVOKABLE QVariantMap briefFor(const QString &id) const;

Q_SIGNALS:
    void changed();

private:
    std::vector<std::unique_ptr<ToolModule>> m_tools;
    std::vector<ToolModule *> m_toolViews;
    SettingsStore &m_defaults;
    const Clock &m_clock;
    Route m_route;
    QSet<QString> m_enabled;
    std::optional<QDateTime> m_closedAt;
    std::optional<QString> m_selection;
    QHash<QString, SuiteContext *> m_contexts;
};
