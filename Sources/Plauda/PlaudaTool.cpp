#include "PlaudaTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::plauda()
{
    static const QuilloApp app(QStringLiteral("Tappora"), QStringLiteral("plauda"), QStringLiteral("hands.clap.fill"), QStringLiteral("Plauda"));
    return app;
}

PlaudaTool::PlaudaTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::plauda(), QStringLiteral("Clap twice to pause the music"), ToolGroup::Sound, {14, 0, 0},
                 platform.openSettings(QuilloApp::plauda().defaultsDomain()), platform.systemInfo(), parent)
{
}
