#pragma once

#include "MuteEngine.h"
#include "SoundSettingsLink.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

#include <QImage>

class AudioSystem;
class Platform;

// Sordiva: mutes the microphone for a moment after a cough or a bark on a call. The tool owns the
// mute engine and words its state for the suite: the status line, the card when the microphone
// cannot be used or was left muted, the day's mutes and, while a mute is held, the red muted
// picture in the tray.
class SordivaTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(MuteEngine *engine READ engine CONSTANT FINAL)
    Q_PROPERTY(SoundSettingsLink *soundSettings READ soundSettings CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();
    // The tray's accessible text while a mute is held.
    static QString mutedLabel();

    explicit SordivaTool(Platform &platform, QObject *parent = nullptr);
    // With the engine's outside operations given (a test's microphone permission, listeners).
    SordivaTool(Platform &platform, MuteEngine::Dependencies dependencies, QObject *parent = nullptr);
    ~SordivaTool() override;

    MuteEngine *engine() const { return m_engine.get(); }
    SoundSettingsLink *soundSettings() const { return m_soundSettings.get(); }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolTally> today() const override;
    std::optional<MenuBarOverride> menuBarOverride() const override;
    QUrl panel() const override;
    // At quit, on or off: the device goes back and listening ends before the tool turns off.
    void willTerminate() override;

    // The picture shown while muted; the views draw it (an empty picture until they do).
    void setMutedPicture(const QImage &picture) { m_mutedPicture = picture; }

    // The engine's outside operations on the platform's services, for the tool and the stand-alone app.
    static MuteEngine::Dependencies dependencies(Platform &platform);

protected:
    void start() override;
    void stop() override;

private:
    const AudioSystem &m_audio;
    std::unique_ptr<MuteEngine> m_engine;
    std::unique_ptr<SoundSettingsLink> m_soundSettings;
    QImage m_mutedPicture;
};
