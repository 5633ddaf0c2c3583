/*
 * Keeps the services it is given and opens each settings domain through the settings service among
 * them.
 */
#include "Platform.h"

#include "Clock.h"
#include "Paths.h"
#include "Scheduler.h"
#include "SettingsStore.h"
#include "SystemInfo.h"

Platform::Platform(Services services) : m_services(std::move(services)) {}

Platform::~Platform() = default;

std::unique_ptr<SettingsStore> Platform::openSettings(const QString &domain) const
{
    return m_services.settings->open(domain);
}
