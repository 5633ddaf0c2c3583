/*
 * Stands in for a real tool by answering its read-outs from public fields and by counting and
 * logging the lifecycle calls that ToolModule makes on it. Its settings live in a private
 * in-memory store, so nothing is shared between two tools except the log they are given.
 */
#pragma once

#include "FakeSettingsStore.h"
#include "ToolModule.h"

#include <QStringList>

// A tool whose read-outs a test sets, and which writes every start, stop and quit to a shared log
// ("<id>.start", "<id>.stop", "<id>.willTerminate").
class FakeTool : public ToolModule
{
public:
    // The id must not be empty, since its first letter is read to build the name: "clip" gives
    // "Clip".
    FakeTool(const QString &id, const SystemInfo &systemInfo, QStringList *log = nullptr,
             OperatingSystemVersion minimumOS = {13, 0, 0})
        : ToolModule(QuilloApp(id.at(0).toUpper() + id.mid(1), id, QStringLiteral("circle")), QStringLiteral("A tool"),
                     ToolGroup::Files, minimumOS, std::make_unique<FakeSettingsStore>(), systemInfo)
        , m_log(log)
    {
    }

    std::optional<ToolAttention> attentionValue;
    std::optional<ToolTally> todayValue;
    std::optional<MenuBarOverride> overrideValue;
    bool runningDuringStart = false; // isRunning as start() saw it

    std::optional<ToolAttention> attention() const override { return attentionValue; }
    std::optional<ToolTally> today() const override { return todayValue; }
    std::optional<MenuBarOverride> menuBarOverride() const override { return overrideValue; }
    void willTerminate() override
    {
        // Logged ahead of the base class, so this entry precedes any that the base's own handling
        // leads to.
        note(QStringLiteral("willTerminate"));
        ToolModule::willTerminate();
    }
    using ToolModule::forward;

    int starts = 0;
    int stops = 0;

protected:
    void start() override
    {
        ++starts;
        runningDuringStart = isRunning();
        note(QStringLiteral("start"));
    }
    void stop() override
    {
        ++stops;
        note(QStringLiteral("stop"));
    }

private:
    void note(const QString &what)
    {
        if (m_log)
            m_log->append(id() + QLatin1Char('.') + what);
    }
    // Not owned, so it must outlive the tool; null turns logging off.
    QStringList *m_log;
};
