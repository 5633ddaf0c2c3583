/*
 * Builds the sorter's core without any windows: the settings store, then the rules, then the
 * cleaner, which is given references to both and so must be made last.
 */
#include "TabuloApp.h"

#include "DesktopCleaner.h"
#include "Platform.h"
#include "QuilloApp.h"
#include "RuleStore.h"
#include "SettingsStore.h"

TabuloApp::TabuloApp(Platform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_standardStore(platform.openSettings(standardDomain()))
{
    const QString support = QuilloApp::tabulo().supportDirectory(platform.paths());
    m_rules = std::make_unique<RuleStore>(support, platform.paths());
    m_cleaner = std::make_unique<DesktopCleaner>(*m_rules, std::nullopt, *m_standardStore, support, platform);
}

TabuloApp::~TabuloApp() = default;

QString TabuloApp::standardDomain()
{
    // The suffix keeps these settings apart from those TabuloTool opens under the bare domain.
    return QuilloApp::tabulo().defaultsDomain() + QStringLiteral(".app");
}

QString TabuloApp::serviceName()
{
    return QuilloApp::tabulo().defaultsDomain();
}
