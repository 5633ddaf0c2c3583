/*
 * Defines the one shared description of the app and passes it to the tool module base, together
 * with the settings opened under that description's defaults domain and the platform's system
 * info.
 */
#include "OmbrelTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::ombrel()
{
    static const QuilloApp app(QStringLiteral("Veilo"), QStringLiteral("ombrel"), QStringLiteral("lock.shield"), QStringLiteral("Ombrel"));
    return app;
}

OmbrelTool::OmbrelTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::ombrel(), QStringLiteral("Masks API keys before you paste them"), ToolGroup::Clipboard, {13, 0, 0},
                 platform.openSettings(QuilloApp::ombrel().defaultsDomain()), platform.systemInfo(), parent)
{
}
