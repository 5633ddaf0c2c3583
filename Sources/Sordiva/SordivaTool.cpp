/*
 * Fills in the descriptor through which the tool is offered and created, and builds the tool from
 * that same descriptor. The settings store is opened under the domain of the descriptor's app, so
 * identity and stored settings stay tied together.
 */
#include "SordivaTool.h"

#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &SordivaTool::descriptor()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Sordiva"), QStringLiteral("sordiva"), QStringLiteral("waveform.badge.mic")),
        .brief = {u"Mutes your mic for a moment when it hears a cough, sneeze, dog bark or doorbell on a call, then turns "
            u"it back on."_s,
            {{u"mic"_s, u"Microphone, during calls, heard on your computer"_s}}},
        .olderName = QStringLiteral("Sordiva"),
        .makeTool = makeTool<SordivaTool>,
    };
    return tool;
}

SordivaTool::SordivaTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Mutes coughs and barks on calls"), ToolGroup::Sound, {14, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
{
}
