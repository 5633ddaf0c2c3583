/*
 * Runs the stand-alone app as a thin shell around one KadrixEngine: the settings store is made
 * before the engine and outlives it, and launching and quitting become the engine's start() and
 * stop().
 */
#include "KadrixApp.h"

#include "KadrixEngine.h"
#include "KadrixTool.h"
#include "Platform.h"
#include "SettingsStore.h"

KadrixApp::KadrixApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_standardStore(platform.openSettings(KadrixTool::descriptor().standardDomain()))
    , m_engine(std::make_unique<KadrixEngine>(platform, *m_standardStore))
{
}

KadrixApp::~KadrixApp() = default;

QVariantMap KadrixApp::panelProperties() const
{
    return {{QStringLiteral("engine"), QVariant::fromValue(m_engine.get())}};
}

void KadrixApp::didFinishLaunching()
{
    m_engine->start();
}

void KadrixApp::applicationWillTerminate()
{
    m_engine->stop();
}
