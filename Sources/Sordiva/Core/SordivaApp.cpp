/*
 * Ties the mute engine to the tray: it builds the engine on the app's own settings, starts it when
 * the sound server is ready, shuts it down at quit, and shows the muted label and picture while
 * the engine is muted.
 */
#include "SordivaApp.h"

#include "AudioSystem.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "SordivaTool.h"

using namespace Qt::Literals::StringLiterals;

SordivaApp::SordivaApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_audio(platform.audioSystem())
    , m_standardStore(platform.openSettings(SordivaTool::descriptor().app.defaultsDomain()))
    , m_engine(std::make_unique<MuteEngine>(*m_standardStore, SordivaTool::dependencies(platform)))
    , m_soundSettings(std::make_unique<SoundSettingsLink>(platform.workspace()))
{
    connect(m_engine.get(), &MuteEngine::changed, this, [this] {
        // Only a flip of the muted state reaches the tray; other changes of the engine end here.
        // m_shownMuted is set before the signal, as trayLabel() and trayPicture() answer from it.
        if (m_engine->isMuted() != m_shownMuted) {
            m_shownMuted = m_engine->isMuted();
            Q_EMIT trayChanged();
        }
    });
}

SordivaApp::~SordivaApp() = default;

QVariantMap SordivaApp::panelProperties() const
{
    return {{u"engine"_s, QVariant::fromValue(m_engine.get())},
            {u"soundSettings"_s, QVariant::fromValue(m_soundSettings.get())}};
}

QString SordivaApp::trayLabel() const
{
    return m_shownMuted ? SordivaTool::mutedLabel() : u"Sordiva"_s;
}

QImage SordivaApp::trayPicture() const
{
    return m_shownMuted ? m_mutedPicture : QImage();
}

void SordivaApp::setMutedPicture(const QImage &picture)
{
    m_mutedPicture = picture;
}

void SordivaApp::didFinishLaunching()
{
    // Listening starts once the sound server has first answered.
    m_audio.whenReady(this, [this] { m_engine->start(); });
}

void SordivaApp::applicationWillTerminate()
{
    m_engine->shutdown();
}
