#include "KadrixTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::kadrix()
{
    static const QuilloApp app(QStringLiteral("Kadrix"), QStringLiteral("kadrix"), QStringLiteral("photo.on.rectangle"));
    return app;
}

KadrixTool::KadrixTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::kadrix(), QStringLiteral("Pastes recent screenshots with a shortcut"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(QuilloApp::kadrix().defaultsDomain()), platform.systemInfo(), parent)
{
}
