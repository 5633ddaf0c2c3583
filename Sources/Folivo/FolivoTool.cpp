#include "FolivoTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::folivo()
{
    static const QuilloApp app(QStringLiteral("Folivo"), QStringLiteral("folivo"), QStringLiteral("rectangle.and.text.magnifyingglass"));
    return app;
}

FolivoTool::FolivoTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::folivo(), QStringLiteral("Searches every slide in your decks"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(QuilloApp::folivo().defaultsDomain()), platform.systemInfo(), parent)
{
}
