/*
 * Builds the one record that describes the tool, and constructs the tool from it. The constructor
 * reads the app and its settings domain back from that record, so both have a single source.
 */
#include "PlaudaTool.h"

#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &PlaudaTool::descriptor()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program exits.
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Tappora"), QStringLiteral("plauda"), QStringLiteral("hands.clap.fill"), QStringLiteral("Plauda")),
        .brief = {u"Clap twice to play or pause music, three times to skip. Or snap your fingers, and pick the action: "
            u"mute, screenshot or any Shortcut."_s,
            {{u"mic"_s, u"Microphone, to hear claps and snaps"_s},
             {u"accessibility"_s, u"Keyboard access on X11, to press media keys"_s}}},
        .olderName = QStringLiteral("Plauda"),
        .makeTool = makeTool<PlaudaTool>,
    };
    return tool;
}

PlaudaTool::PlaudaTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Clap twice to pause the music"), ToolGroup::Sound, {14, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
{
}
