/*
 * Asks each catalog entry to make its tool, so the catalog's order becomes the suite's order.
 */
#include "SuiteFactory.h"

#include "ToolDescriptor.h"
#include "ToolModule.h"

std::vector<std::unique_ptr<ToolModule>> SuiteFactory::tools(Platform &platform)
{
    std::vector<std::unique_ptr<ToolModule>> tools;
    for (const ToolDescriptor *tool : QuilloTools::all())
        tools.push_back(tool->makeTool(platform));
    return tools;
}
