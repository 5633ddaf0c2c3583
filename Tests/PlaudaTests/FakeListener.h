#pragma once

#include "AudioSystem.h"
#include "CueEngine.h"
#include "FakeAudioSystem.h"

#include <memory>
#include <optional>
#include <vector>

// A listener that opens nothing: it counts its starts and stops and can be told to fail.
class FakeListener final : public CueListening
{
public:
    struct Log
    {
        int starts = 0;
        int stops = 0;
        std::optional<QString> failure;
        std::vector<bool> playing;
        int retunes = 0;
        OnEvent onEvent;
        bool running = false;
    };
    explicit FakeListener(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    std::optional<QString> start(Sensitivity, CueSound, OnEvent onEvent) override
    {
        ++m_log->starts;
        if (m_log->failure)
            return m_log->failure;
        m_log->onEvent = std::move(onEvent);
        m_log->running = true;
        return std::nullopt;
    }
    void stop() override
    {
        ++m_log->stops;
        m_log->running = false;
    }
    void setTuning(Sensitivity, CueSound) override { ++m_log->retunes; }
    void setMacIsPlaying(bool playing) override { m_log->playing.push_back(playing); }
    bool isRunning() const override { return m_log->running; }

private:
    std::shared_ptr<Log> m_log;
};

// A desk as the sound server sees it: the microphone "mic" as the default input and the output
// "speakers", unmuted.
inline AudioSnapshot deskSnapshot()
{
    AudioSnapshot snapshot;
    snapshot.connected = true;
    snapshot.sources = {FakeAudioSystem::microphone(QStringLiteral("mic"))};
    snapshot.defaultSource = QStringLiteral("mic");
    snapshot.defaultSink = QStringLiteral("speakers");
    snapshot.defaultSinkMute = false;
    return snapshot;
}
