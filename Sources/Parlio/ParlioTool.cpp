#include "ParlioTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::parlio()
{
    static const QuilloApp app(QStringLiteral("Parlio"), QStringLiteral("parlio"), QStringLiteral("chart.pie"));
    return app;
}

ParlioTool::ParlioTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::parlio(), QStringLiteral("Your share of the talking on calls"), ToolGroup::Sound, {14, 2, 0},
                 platform.openSettings(QuilloApp::parlio().defaultsDomain()), platform.systemInfo(), parent)
{
}
