/*
 * Builds the settings store and the clipboard watcher from the platform's services and starts the
 * watcher after launch.
 */
#include "PristoApp.h"

#include "ClipboardWatcher.h"
#include "Platform.h"
#include "PristoTool.h"
#include "SettingsStore.h"

// The store is declared before the watcher, which is built on it, and so also outlives it on
// destruction.
PristoApp::PristoApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_platform(platform)
    , m_standardStore(platform.openSettings(PristoTool::descriptor().standardDomain()))
    , m_watcher(std::make_unique<ClipboardWatcher>(platform.pasteboard(), platform.workspace(), *m_standardStore,
                                                   platform.clock(), platform.scheduler()))
{
}

// Defined here, where the types held by the unique pointers are complete.
PristoApp::~PristoApp() = default;

QVariantMap PristoApp::panelProperties() const
{
    return {{QStringLiteral("watcher"), QVariant::fromValue(m_watcher.get())}};
}

void PristoApp::didFinishLaunching()
{
    // Unlike the suite's tool, the app keeps the stored pause.
    m_watcher->start();
}
