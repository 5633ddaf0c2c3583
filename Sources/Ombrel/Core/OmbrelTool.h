#pragma once

#include "Guardian.h"
#include "HeadsUp.h"
#include "OriginalHotKey.h"
#include "PasteTap.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"
#include "WindowInfoCache.h"

#include <memory>

class Platform;

// Veilo: masks secrets in what the user pastes into AI apps, AI sites and terminals. Owns the
// engine, the hold on the paste gestures, the paste-original shortcut and the heads-up display,
// and wires them together while it runs.
class OmbrelTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(Guardian *guardian READ guardian CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit OmbrelTool(Platform &platform, QObject *parent = nullptr);
    ~OmbrelTool() override;

    Guardian *guardian() const { return m_guardian.get(); }
    PasteTap &tap() { return m_tap; }
    OriginalHotKey &hotKey() { return m_hotKey; }
    // The display after a paste; none until the views give one.
    HeadsUp *hud() const { return m_hud.get(); }
    void setHeadsUp(std::unique_ptr<HeadsUp> hud) { m_hud = std::move(hud); }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolTally> today() const override;
    QUrl panel() const override;
    // Quitting within the 0.8 s after a masked paste puts the user's copy back first.
    void willTerminate() override;

    // The engine's view of this desktop: keyboard, front app, windows, posted paste.
    static Guardian::Hooks hooksFor(Platform &platform, WindowInfoCache &windows, PasteTap &tap);
    // Connects the engine, the hold, the shortcut and the display; both the tool's start and the
    // stand-alone app use it.
    static void wire(Guardian &guardian, PasteTap &tap, OriginalHotKey &hotKey, const std::unique_ptr<HeadsUp> &hud,
                     const KeyEvents &keys);

protected:
    void start() override;
    void stop() override;

private:
    Platform &m_platform;
    WindowInfoCache m_windows;
    PasteTap m_tap;
    OriginalHotKey m_hotKey;
    std::unique_ptr<HeadsUp> m_hud;
    std::unique_ptr<Guardian> m_guardian;
};
