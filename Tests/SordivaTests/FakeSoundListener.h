#pragma once

#include "SoundListener.h"

// A listener the test drives: it hears when told, says what it heard, and fails to start when
// given an error. Every listener made is kept in `made` (null once the engine dropped it).
class FakeSoundListener final : public SoundListener
{
public:
    explicit FakeSoundListener(QString uid) : uid(std::move(uid)) {}
    ~FakeSoundListener() override
    {
        if (onDestroy)
            onDestroy();
    }

    QDateTime heard() const override { return lastHeard; }
    std::optional<SordivaError> start() override
    {
        ++starts;
        if (failure)
            return failure;
        running = true;
        return std::nullopt;
    }
    void stop() override { running = false; }
    void setCallIsPlaying(bool playing) override { callIsPlaying = playing; }

    void hear(const QDateTime &at, const SoundFrame &frame = {})
    {
        lastHeard = at;
        if (onFrame)
            onFrame(frame);
    }

    QString uid;
    std::function<void()> onDestroy;
    std::optional<SordivaError> failure;
    QDateTime lastHeard;
    bool running = false;
    bool callIsPlaying = false;
    int starts = 0;
};
