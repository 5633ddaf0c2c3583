#pragma once

#include <functional>
#include <memory>

// A call that a Scheduler will make later. Destroying the handle, or cancel(), drops a call that
// has not run yet, so an owner that keeps its handle as a member can never be called after it died.
class ScheduledCall
{
public:
    struct State
    {
        bool cancelled = false;
        bool done = false;
        std::function<void()> onCancel; // lets a backend release its timer early
    };

    ScheduledCall() = default;
    explicit ScheduledCall(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    ScheduledCall(const ScheduledCall &) = delete;
    ScheduledCall &operator=(const ScheduledCall &) = delete;
    ScheduledCall(ScheduledCall &&other) noexcept = default;
    ScheduledCall &operator=(ScheduledCall &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    ~ScheduledCall() { cancel(); }

    void cancel()
    {
        if (m_state && !m_state->cancelled && !m_state->done) {
            m_state->cancelled = true;
            if (m_state->onCancel)
                m_state->onCancel();
        }
        m_state.reset();
    }

    // Scheduled, and neither run nor cancelled yet.
    bool isActive() const { return m_state && !m_state->cancelled && !m_state->done; }

private:
    std::shared_ptr<State> m_state;
};

// Runs work on the main thread after a delay: debounces, polls and hold times all go through it,
// so tests advance time by hand instead of sleeping.
class Scheduler
{
public:
    virtual ~Scheduler() = default;
    [[nodiscard]] virtual ScheduledCall after(double seconds, std::function<void()> work) = 0;
};
