/*
 * Defines Pristo's identity and passes it to the base class, along with a settings store opened
 * under that identity's domain.
 */
#include "PristoTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::pristo()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QuilloApp app(QStringLiteral("Pristo"), QStringLiteral("pristo"), QStringLiteral("text.alignleft"));
    return app;
}

PristoTool::PristoTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::pristo(), QStringLiteral("Cleans text copied from terminals and AI chats"), ToolGroup::Clipboard, {13, 0, 0},
                 platform.openSettings(QuilloApp::pristo().defaultsDomain()), platform.systemInfo(), parent)
{
}
