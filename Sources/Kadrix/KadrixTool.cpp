/*
 * Describes the tool to its hosts and sets up its base class from that one description. The
 * descriptor is a function-local static, built on the first call and shared by reference
 * afterwards.
 */
#include "KadrixTool.h"

#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &KadrixTool::descriptor()
{
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Kadrix"), QStringLiteral("kadrix"), QStringLiteral("photo.on.rectangle")),
        .brief = {u"Pastes your latest screenshot with Ctrl+Super+V, or an older one with Ctrl+Super+1–9, into any app, "
            u"without dragging files out of the file manager."_s,
            {{u"folder"_s, u"Access to the folder your screenshots save to"_s},
             {u"accessibility"_s, u"Keyboard access on X11, to press Ctrl+V for you"_s}}},
        .olderName = QStringLiteral("Kadrix"),
        .makeTool = makeTool<KadrixTool>,
    };
    return tool;
}

// The base is built from descriptor() before this object exists, which works because descriptor()
// is static and needs no instance.
KadrixTool::KadrixTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Pastes recent screenshots with a shortcut"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
{
}
