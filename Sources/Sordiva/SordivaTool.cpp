#include "SordivaTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::sordiva()
{
    static const QuilloApp app(QStringLiteral("Sordiva"), QStringLiteral("sordiva"), QStringLiteral("waveform.badge.mic"));
    return app;
}

SordivaTool::SordivaTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::sordiva(), QStringLiteral("Mutes coughs and barks on calls"), ToolGroup::Sound, {14, 0, 0},
                 platform.openSettings(QuilloApp::sordiva().defaultsDomain()), platform.systemInfo(), parent)
{
}
