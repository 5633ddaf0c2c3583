#pragma once

#include "ToolViews.h"

struct ToolDescriptor;

// Runs a tool as a tray app of its own: one copy per session (a later launch asks the running
// one to reopen), the tool's app object from its descriptor, its tray icon and panel, the
// first-start hint, and an orderly quit on Quit, SIGTERM or SIGINT. Returns the exit code.
// `attachViews` gives the app object what only the tool's views can. The program must import
// its QML plugins (Q_IMPORT_QML_PLUGIN) before calling it.
int runTrayApp(const ToolDescriptor &tool, int argc, char *argv[], ToolViewsHook attachViews = nullptr);
