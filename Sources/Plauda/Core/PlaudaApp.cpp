/*
 * Ties the engine's life to the application's and mirrors its state in the tray. Launch starts the
 * engine once audio is ready, each engine change recomputes the symbol and label, and quitting
 * releases the microphone before stopping the engine.
 */
#include "PlaudaApp.h"

#include "PlaudaTool.h"
#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

PlaudaApp::PlaudaApp(Platform &platform, QObject *parent) : PlaudaApp(platform, {}, parent)
{
}

// The store must be built before the parts, which take a reference to it; the declaration order in
// the class ensures this.
PlaudaApp::PlaudaApp(Platform &platform, const PlaudaParts::Adjust &adjust, QObject *parent)
    : TrayApp(parent)
    , m_standardStore(platform.openSettings(PlaudaTool::descriptor().standardDomain()))
    , m_parts(std::make_unique<PlaudaParts>(platform, *m_standardStore, adjust))
{
    m_shown = traySymbol() + trayLabel();
    connect(&m_parts->engine, &CueEngine::changed, this, [this] {
        const QString shown = traySymbol() + trayLabel();
        // The engine may change without the tray looking different, so only a new symbol or label
        // is announced.
        if (shown != m_shown) {
            m_shown = shown;
            Q_EMIT trayChanged();
        }
    });
}

PlaudaApp::~PlaudaApp()
{
    // The parts go while the store they were given still exists.
    m_parts.reset();
}

QVariantMap PlaudaApp::panelProperties() const
{
    // Both are plain pointers into m_parts, valid no longer than it is.
    return {{u"engine"_s, QVariant::fromValue(&m_parts->engine)},
            {u"soundSettings"_s, QVariant::fromValue(&m_parts->soundSettings)}};
}

QString PlaudaApp::traySymbol() const
{
    const CueEngine &engine = m_parts->engine;
    // Tested first, so a held mute is shown whatever the engine's status.
    if (engine.micMutedByPlauda())
        return u"mic.slash.fill"_s;
    return engine.status().kind == CueEngine::Status::Listening ? u"hands.clap.fill"_s : u"hands.clap"_s;
}

QString PlaudaApp::trayLabel() const
{
    const CueEngine &engine = m_parts->engine;
    if (engine.micMutedByPlauda())
        return u"Tappora: microphone muted"_s;
    return engine.status().kind == CueEngine::Status::Listening ? u"Tappora, listening"_s : u"Tappora, not listening"_s;
}

void PlaudaApp::didFinishLaunching()
{
    // Listening starts once the sound server has first answered.
    m_parts->control.audio().whenReady(this, [this] { m_parts->engine.start(); });
}

void PlaudaApp::applicationWillTerminate()
{
    m_parts->engine.releaseMic();
    m_parts->engine.stop();
}
