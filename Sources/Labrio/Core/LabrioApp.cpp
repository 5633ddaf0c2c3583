/*
 * Runs the rename engine as a tray application. Construction opens the settings store and builds
 * the engine on it, but nothing is started until didFinishLaunching(). From then on the engine's
 * change signal drives the tray symbol through one cached flag.
 */
#include "LabrioApp.h"

#include "Clock.h"
#include "LabrioTool.h"
#include "Paths.h"
#include "Platform.h"
#include "SettingsStore.h"

LabrioApp::LabrioApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_platform(platform)
    , m_standardStore(platform.openSettings(LabrioTool::descriptor().standardDomain()))
{
    const QuilloApp &app = LabrioTool::descriptor().app;
    // The app lookup is handed over before the tracker exists, so it answers with nothing until
    // launching has finished.
    m_engine = std::make_unique<ShotEngine>(
        ShotEngine::Services{platform.screenshots(), platform.folderWatcher(), platform.scheduler(), platform.clock(),
                             platform.textRecognizer(), platform.workspace()},
        *m_standardStore, app.supportDirectory(platform.paths()), platform.paths().userFolder(Paths::UserFolder::Home),
        platform.clock().now(), [this]() -> std::optional<QString> { return m_tracker ? m_tracker->lastApp() : std::nullopt; });
    connect(m_engine.get(), &ShotEngine::changed, this, [this] {
        // Only a switch between idle and busy is announced: going from 1 to 2 screenshots in work
        // emits nothing.
        const bool reading = m_engine->working() >= 1;
        if (reading != m_reading) {
            m_reading = reading;
            Q_EMIT trayChanged();
        }
    });
}

LabrioApp::~LabrioApp() = default;

QVariantMap LabrioApp::panelProperties() const
{
    return {{QStringLiteral("engine"), QVariant::fromValue(m_engine.get())}};
}

QString LabrioApp::traySymbol() const
{
    return m_reading ? LabrioTool::descriptor().app.symbol : QString();
}

void LabrioApp::didFinishLaunching()
{
    // The app in front is followed from now on; only then does the engine start.
    m_tracker = std::make_unique<AppTracker>(m_platform.workspace(), m_platform.windowInspector());
    m_engine->start();
}
