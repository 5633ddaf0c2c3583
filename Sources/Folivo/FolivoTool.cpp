#include "FolivoTool.h"

#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &FolivoTool::descriptor()
{
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Folivo"), QStringLiteral("folivo"), QStringLiteral("rectangle.and.text.magnifyingglass")),
        .brief = {u"Searches every slide in your PowerPoint and PDF decks, notes and text in pictures included. "
            u"Press Ctrl+Alt+S, find the slide, copy it."_s,
            {{u"folder"_s, u"Access to the folders you choose to search"_s},
             {u"applescript"_s, u"LibreOffice, which renders the slides of presentation decks"_s}}},
        .olderName = QStringLiteral("Folivo"),
        .makeTool = makeTool<FolivoTool>,
    };
    return tool;
}

FolivoTool::FolivoTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Searches every slide in your decks"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
{
}
