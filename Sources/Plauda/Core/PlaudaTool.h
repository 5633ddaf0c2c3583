#pragma once

#include "PlaudaParts.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

#include <memory>

class Platform;

// Tappora: runs an action on two or three claps or snaps. The tool owns the engine and what it
// acts through, and answers every question of the suite from the engine's state.
class PlaudaTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(CueEngine *engine READ engine CONSTANT FINAL)
    Q_PROPERTY(SoundSettingsLink *soundSettings READ soundSettings CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit PlaudaTool(Platform &platform, QObject *parent = nullptr);
    PlaudaTool(Platform &platform, const PlaudaParts::Adjust &adjust, QObject *parent = nullptr);
    ~PlaudaTool() override;

    CueEngine *engine() const { return &m_parts->engine; }
    SoundSettingsLink *soundSettings() const { return &m_parts->soundSettings; }
    PlaudaParts &parts() const { return *m_parts; }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    bool needsAttention() const override;
    std::optional<ToolTally> today() const override;
    std::optional<ToolAction> quickAction() const override;
    QUrl panel() const override;
    std::optional<MenuBarOverride> menuBarOverride() const override;
    // Gives the microphone back first, also when the tool is off: a mute kept from an earlier run
    // is given back at quit.
    void willTerminate() override;

protected:
    void start() override;
    void stop() override;

private:
    std::unique_ptr<PlaudaParts> m_parts;
};
