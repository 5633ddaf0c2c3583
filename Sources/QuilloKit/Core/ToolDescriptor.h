#pragma once

#include "QuilloApp.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class Platform;
class ToolModule;
class TrayApp;

// The suite's description of a tool that is not running: a pitch, and what the tool will use.
struct ToolBrief
{
    struct Use
    {
        QString symbol;
        QString text;
        friend bool operator==(const Use &, const Use &) = default;
    };

    QString pitch;
    QList<Use> uses;

    // The entry for a tool id; an empty brief for any other id.
    static ToolBrief of(const QString &id);
};

// Everything the suite and a tool's stand-alone app know of one tool. Each tool's module exports
// one (`<Name>Tool::descriptor()`); the suite, its catalog and its search for older copies walk
// the list of them (QuilloTools::all()) and know no tool by name.
struct ToolDescriptor
{
    // What the stand-alone app is made of; a tool without one has no `makeApp`.
    struct StandAlone
    {
        std::unique_ptr<TrayApp> (*makeApp)(Platform &) = nullptr;
        QString panel;           // the panel window's QML component
        QString iconDescription; // how the first-start hint names the tray icon ("text lines icon")
        QString traySymbol;      // the tray icon's symbol; the tile's when empty
        bool needsX11 = false;   // reaches other apps' keys or clipboard, which only X11 (or XWayland) carries
    };

    QuilloApp app;
    ToolBrief brief;
    // The name the tool's own application was published under before the suite ("Ombrel").
    QString olderName;
    std::unique_ptr<ToolModule> (*makeTool)(Platform &) = nullptr;
    StandAlone standAlone;

    // The stand-alone app's settings domain, apart from the suite's tool's: the tool's domain and ".app".
    QString standardDomain() const { return app.defaultsDomain() + QStringLiteral(".app"); }
    // The stand-alone app's bus name, which keeps it to one running copy: the tool's domain.
    QString serviceName() const { return app.defaultsDomain(); }
    // The stand-alone program's name: the tool's name in lower case ("veilo").
    QString programName() const { return app.name.toLower(); }
    // The record the stand-alone app shows itself by: the tool's, with its tray symbol when it has one.
    QuilloApp standAloneRecord() const
    {
        QuilloApp record = app;
        if (!standAlone.traySymbol.isEmpty())
            record.symbol = standAlone.traySymbol;
        return record;
    }
};

// The factories a descriptor names: `.makeTool = makeTool<PristoTool>`, `.makeApp = makeApp<PristoApp>`.
template <class Tool>
std::unique_ptr<ToolModule> makeTool(Platform &platform)
{
    return std::make_unique<Tool>(platform);
}
template <class App>
std::unique_ptr<TrayApp> makeApp(Platform &platform)
{
    return std::make_unique<App>(platform);
}

// The tools of this build, in the suite's fixed order. The list is written by the build from the
// tools it adds (quillo_add_tool), in the order the top-level build adds them.
namespace QuilloTools {
const std::vector<const ToolDescriptor *> &all();
// The descriptor of a tool id, or null.
const ToolDescriptor *find(const QString &slug);
// The tools allowed to replace the menu-bar glyph, in priority order.
const std::vector<const ToolDescriptor *> &menuBarPriority();
}
