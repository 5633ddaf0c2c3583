#pragma once

#include "TalkEngine.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

class AudioSystem;
class Clock;
class Platform;

// Parlio: measures the user's share of the talking on calls. The tool starts and stops its talk
// engine and words the engine's state for the suite: the status line, the card when the
// microphone or the sound server cannot be used, the day's calls and the share in the tray.
class ParlioTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(TalkEngine *engine READ engine CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit ParlioTool(Platform &platform, QObject *parent = nullptr);
    ~ParlioTool() override;

    TalkEngine *engine() const { return &m_engine; }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolTally> today() const override;
    std::optional<MenuBarOverride> menuBarOverride() const override;
    QUrl panel() const override;

    // The engine's outside operations on the platform's services.
    static TalkEngine::Dependencies dependencies(Platform &platform);
    static TalkEngine::Dependencies dependencies(AudioSystem &audio, const Clock &clock, Scheduler &scheduler);

protected:
    void start() override;
    void stop() override;

private:
    const Clock &m_clock;
    const AudioSystem &m_audio;
    mutable TalkEngine m_engine;
};
