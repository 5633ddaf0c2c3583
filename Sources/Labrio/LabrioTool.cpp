/*
 * Defines the app's one shared identity and hands it to the tool module, along with settings
 * opened under that identity's own domain.
 */
#include "LabrioTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::labrio()
{
    static const QuilloApp app(QStringLiteral("Labrio"), QStringLiteral("labrio"), QStringLiteral("text.viewfinder"));
    return app;
}

LabrioTool::LabrioTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::labrio(), QStringLiteral("Names new screenshots from their text"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(QuilloApp::labrio().defaultsDomain()), platform.systemInfo(), parent)
{
}
