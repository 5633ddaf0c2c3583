#pragma once

class Platform;
class QObject;

// What only a tool's views can give the tool (a window of its own, such as Veilo's heads-up
// display). Each hook looks at `host`, the suite's tool or a stand-alone app object, and gives
// it what it needs; a host that is not its tool's is left alone.
using ToolViewsHook = void (*)(QObject &host, Platform &platform);

namespace QuilloToolViews {
// Every tool's hook in turn; written by the build (quillo_add_tool(... VIEWS_HOOK)).
void attach(QObject &host, Platform &platform);
}
