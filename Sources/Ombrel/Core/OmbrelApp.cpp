/*
 * Runs the paste guard as a tray application from launch to quit. The constructor gives the engine
 * hooks into the window cache and the tap, and lets each change of the engine refresh the tap and
 * the tray icon. Gestures reach the engine only after didFinishLaunching() has wired them.
 */
#include "OmbrelApp.h"

#include "OmbrelTool.h"
#include "Platform.h"
#include "SettingsStore.h"

OmbrelApp::OmbrelApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_platform(platform)
    , m_standardStore(platform.openSettings(OmbrelTool::descriptor().standardDomain()))
    , m_windows(platform.windowInspector(), platform.clock())
    , m_tap(platform.keyEvents(), platform.windowInspector(), platform.workspace(), platform.clock(), platform.scheduler())
    , m_hotKey(platform.keyEvents())
    , m_guardian(std::make_unique<Guardian>(platform.pasteboard(), *m_standardStore, platform.clock(), platform.scheduler(),
                                            OmbrelTool::hooksFor(platform, m_windows, m_tap)))
{
    connect(m_guardian.get(), &Guardian::changed, &m_tap, &PasteTap::refresh);
    // The tray icon follows pausing and resuming from the panel.
    connect(m_guardian.get(), &Guardian::changed, this, &TrayApp::trayChanged);
}

OmbrelApp::~OmbrelApp()
{
    // The wired callbacks refer to the engine, which is declared last and so destroyed first; the
    // keys are let go before that.
    m_tap.stop();
    m_hotKey.unregisterKey();
}

QVariantMap OmbrelApp::panelProperties() const
{
    return {{QStringLiteral("guardian"), QVariant::fromValue(m_guardian.get())}};
}

QString OmbrelApp::traySymbol() const
{
    return m_guardian->isPaused() ? QStringLiteral("shield.slash") : QStringLiteral("lock.shield");
}

QString OmbrelApp::trayLabel() const
{
    return m_guardian->isPaused() ? QStringLiteral("Ombrel, paused") : QStringLiteral("Ombrel");
}

void OmbrelApp::didFinishLaunching()
{
    // m_hud goes by reference, so a display set after launch is still found.
    OmbrelTool::wire(*m_guardian, m_tap, m_hotKey, m_hud, m_platform.keyEvents());
}

void OmbrelApp::applicationWillTerminate()
{
    m_guardian->restoreNow();
}
