#pragma once

#include "TextRecognizer.h"

#include <deque>

// Jobs wait until the test runs them; each then gets the lines `answer` gives for its picture
// (nothing by default), and its hand-back is called at once unless its ticket was dropped.
class FakeTextRecognizer final : public TextRecognizer
{
public:
    std::function<Engine::Result(const QImage &)> answer;
    int recognized = 0;

    Ticket run(Job job) override
    {
        auto ticket = std::make_shared<int>(0);
        m_jobs.push_back({std::move(job), ticket});
        return ticket;
    }

    int pendingCount() const { return int(m_jobs.size()); }
    // Runs every waiting job, those queued meanwhile included.
    void runPending()
    {
        while (!m_jobs.empty()) {
            Pending next = std::move(m_jobs.front());
            m_jobs.pop_front();
            if (next.wanted.expired())
                continue;
            Scripted engine(*this);
            const std::function<void()> handBack = next.job(engine);
            if (!next.wanted.expired() && handBack)
                handBack();
        }
    }

private:
    struct Scripted final : Engine
    {
        explicit Scripted(FakeTextRecognizer &owner) : owner(owner) {}
        Result recognize(const QImage &image) override
        {
            ++owner.recognized;
            return owner.answer ? owner.answer(image) : Result{};
        }
        FakeTextRecognizer &owner;
    };
    struct Pending
    {
        Job job;
        std::weak_ptr<void> wanted;
    };
    std::deque<Pending> m_jobs;
};
