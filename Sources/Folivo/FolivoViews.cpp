/*
 * Builds the search window from the tool's search and settings plus the platform's services and
 * gives the tool ownership; a host of another type is left alone.
 */
#include "FolivoViews.h"

#include "FolivoTool.h"
#include "Platform.h"
#include "SearchWindowController.h"

void FolivoViews::attach(QObject &host, Platform &platform)
{
    if (auto *tool = qobject_cast<FolivoTool *>(&host))
        tool->setSearchWindow(std::make_unique<SearchWindowController>(tool->search(), tool->defaults(),
                                                                       platform.scheduler(), platform.clock(),
                                                                       platform.keyEvents(), platform.workspace()));
}
