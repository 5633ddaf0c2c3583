#pragma once

#include "Processes.h"

#include <vector>

// Programs that are only written down, never started.
class FakeProcesses final : public Processes
{
public:
    struct Start
    {
        QString program;
        QStringList args;
        bool operator==(const Start &) const = default;
    };
    std::vector<Start> started;
    bool works = true;

    // Runs nothing: every run reports that the program did not start.
    ScriptResult run(const QString &program, const QStringList &args, const QByteArray &, double) override
    {
        started.push_back({program, args});
        return {-1, {}, QStringLiteral("not started"), false};
    }
    bool startDetached(const QString &program, const QStringList &args) override
    {
        started.push_back({program, args});
        return works;
    }
};
