#include "SuiteFactory.h"

#include "FolivoTool.h"
#include "KadrixTool.h"
#include "LabrioTool.h"
#include "OmbrelTool.h"
#include "ParlioTool.h"
#include "PlaudaTool.h"
#include "PristoTool.h"
#include "SordivaTool.h"
#include "TabuloTool.h"

std::vector<std::unique_ptr<ToolModule>> SuiteFactory::tools(Platform &platform)
{
    std::vector<std::unique_ptr<ToolModule>> tools;
    tools.push_back(std::make_unique<TabuloTool>(platform));
    tools.push_back(std::make_unique<LabrioTool>(platform));
    tools.push_back(std::make_unique<KadrixTool>(platform));
    tools.push_back(std::make_unique<FolivoTool>(platform));
    tools.push_back(std::make_unique<PristoTool>(platform));
    tools.push_back(std::make_unique<OmbrelTool>(platform));
    tools.push_back(std::make_unique<ParlioTool>(platform));
    tools.push_back(std::make_unique<SordivaTool>(platform));
    tools.push_back(std::make_unique<PlaudaTool>(platform));
    return tools;
}
