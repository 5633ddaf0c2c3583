#pragma once

#include "Processes.h"

#include <memory>
#include <utility>
#include <vector>

// A started program's input kept in memory. Written bytes count as in the pipe at once unless
// `holdsBack` is set: then whenWritten() waits for release(). Clearing `open` plays the program
// ending.
class FakeProcessInput final : public ProcessInput
{
public:
    struct State
    {
        QByteArray received;
        bool open = true;
        bool holdsBack = false;
        bool endsOnWrite = false; // the program ends just as we write: the write fails
        std::function<void()> waiting;
    };
    explicit FakeProcessInput(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool write(const QByteArray &bytes) override
    {
        if (m_state->endsOnWrite)
            m_state->open = false;
        if (m_state->open)
            m_state->received += bytes;
        return m_state->open;
    }
    void whenWritten(std::function<void()> done) override
    {
        m_state->waiting = std::move(done);
        if (!m_state->holdsBack || !m_state->open)
            release(*m_state);
    }
    bool isOpen() const override { return m_state->open; }

    static void release(State &state)
    {
        if (auto done = std::exchange(state.waiting, nullptr))
            done();
    }

private:
    std::shared_ptr<State> m_state;
};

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
    // One per startWithInput, in order; each outlives its input so a test can read it afterwards.
    std::vector<std::shared_ptr<FakeProcessInput::State>> inputs;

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
    std::unique_ptr<ProcessInput> startWithInput(const QString &program, const QStringList &args) override
    {
        started.push_back({program, args});
        if (!works)
            return nullptr;
        inputs.push_back(std::make_shared<FakeProcessInput::State>());
        return std::make_unique<FakeProcessInput>(inputs.back());
    }
};
