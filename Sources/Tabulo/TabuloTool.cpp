/*
 * Defines the app's shared identity record and registers the sorter as a tool module with its own
 * settings store.
 */
#include "TabuloTool.h"

#include "Platform.h"
#include "SettingsStore.h"

const QuilloApp &QuilloApp::tabulo()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QuilloApp app(QStringLiteral("Tabulo"), QStringLiteral("tabulo"), QStringLiteral("tray.and.arrow.down.fill"));
    return app;
}

TabuloTool::TabuloTool(Platform &platform, QObject *parent)
    : ToolModule(QuilloApp::tabulo(), QStringLiteral("Sorts loose Desktop files into folders"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(QuilloApp::tabulo().defaultsDomain()), platform.systemInfo(), parent)
{
}
