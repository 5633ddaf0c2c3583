/*
 * Wires up the stand-alone app in order of need: settings store, rules, then the cleaner, which
 * uses both. Rules and cleaner get the same support folder.
 */
#include "TabuloApp.h"

#include "DesktopCleaner.h"
#include "Platform.h"
#include "RuleStore.h"
#include "SettingsStore.h"
#include "TabuloTool.h"

TabuloApp::TabuloApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_platform(platform)
    , m_standardStore(platform.openSettings(TabuloTool::descriptor().standardDomain()))
{
    const QString support = TabuloTool::descriptor().app.supportDirectory(platform.paths());
    m_rules = std::make_unique<RuleStore>(support, platform.paths());
    m_cleaner = std::make_unique<DesktopCleaner>(*m_rules, std::nullopt, *m_standardStore, support, platform);
}

// Defined here because the unique_ptr members need their complete types to be destroyed.
TabuloApp::~TabuloApp() = default;

QVariantMap TabuloApp::panelProperties() const
{
    return {{QStringLiteral("cleaner"), QVariant::fromValue(m_cleaner.get())}};
}
