#pragma once

#include "Guardian.h"
#include "HeadsUp.h"
#include "OriginalHotKey.h"
#include "PasteTap.h"
#include "WindowInfoCache.h"

#include "TrayApp.h"

#include <memory>

class Platform;
class SettingsStore;

// The stand-alone Veilo application: the paste guard without the suite, with the same engine,
// hold on the paste gestures, shortcut, display and panel. It keeps its settings in a store of
// its own, so the suite's Veilo and this app never write one settings file from two processes.
// Unlike the suite's tool it keeps a stored pause, and it never lets go of the keys until it quits.
class OmbrelApp : public TrayApp
{
    Q_OBJECT

public:
    explicit OmbrelApp(Platform &platform, QObject *parent = nullptr);
    ~OmbrelApp() override;

    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    Guardian &guardian() const { return *m_guardian; }
    PasteTap &tap() { return m_tap; }
    // The display after a paste; none until the views give one.
    void setHeadsUp(std::unique_ptr<HeadsUp> hud) { m_hud = std::move(hud); }

    // The tray icon's symbol and what it says, which follow the pause.
    QString traySymbol() const override;
    QString trayLabel() const override;

    // Launching finished: the engine is wired to the keyboard and the display.
    void didFinishLaunching() override;
    // Quitting within the 0.8 s after a masked paste puts the user's copy back first.
    void applicationWillTerminate() override;

private:
    Platform &m_platform;
    std::unique_ptr<SettingsStore> m_standardStore;
    WindowInfoCache m_windows;
    PasteTap m_tap;
    OriginalHotKey m_hotKey;
    std::unique_ptr<HeadsUp> m_hud;
    std::unique_ptr<Guardian> m_guardian;
};
