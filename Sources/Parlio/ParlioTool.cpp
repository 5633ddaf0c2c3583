/*
 * Describes the tool once for whoever hosts it, and builds the module from that same description,
 * so name, identifier and settings domain come from one place.
 */
#include "ParlioTool.h"

#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &ParlioTool::descriptor()
{
    // Built on the first call and kept until the program ends, so references to it, such as the
    // one the application's constructor takes, stay valid.
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Parlio"), QStringLiteral("parlio"), QStringLiteral("chart.pie")),
        .brief = {u"Shows how much of a Zoom, Meet or Teams call you did the talking, from loudness only. Nothing is "
            u"recorded."_s,
            {{u"mic"_s, u"Microphone, to tell when you're talking"_s},
             {u"speaker.wave.2"_s, u"Call audio loudness, to tell when others are"_s}}},
        .olderName = QStringLiteral("Parlio"),
        .makeTool = makeTool<ParlioTool>,
    };
    return tool;
}

ParlioTool::ParlioTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Your share of the talking on calls"), ToolGroup::Sound, {14, 2, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
{
}
