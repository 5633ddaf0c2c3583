/*
 * Owns the platform services for the program's lifetime and opens settings domains through them.
 */
#include "Platform.h"

#include "AppCatalog.h"
#include "AudioSystem.h"
#include "Clock.h"
#include "DisplaySleep.h"
#include "FolderWatcher.h"
#include "KeyEvents.h"
#include "MediaKeys.h"
#include "Pasteboard.h"
#include "Paths.h"
#include "Processes.h"
#include "Scheduler.h"
#include "Screenshots.h"
#include "SessionEvents.h"
#include "SettingsStore.h"
#include "SoundClassifier.h"
#include "SystemInfo.h"
#include "TextRecognizer.h"
#include "Trash.h"
#include "WindowInspector.h"
#include "Workspace.h"

Platform::Services::Services() = default;
Platform::Services::Services(Services &&) noexcept = default;
Platform::Services &Platform::Services::operator=(Services &&) noexcept = default;
Platform::Services::~Services() = default;

Platform::Platform(Services services) : m_services(std::move(services)) {}

// Members go in reverse order of declaration, so workspace is destroyed before the appCatalog it
// was built on; keep that order in Services.
Platform::~Platform() = default;

// Needs services.settings to be set, as nothing checks for null; the caller owns the returned
// store.
std::unique_ptr<SettingsStore> Platform::openSettings(const QString &domain) const
{
    return m_services.settings->open(domain);
}
