#pragma once

#include <memory>
#include <vector>

class Platform;
class ToolModule;

// Makes the nine tools, not running, in the suite's fixed order: Tabulo, Labrio, Kadrix, Folivo,
// Pristo, Veilo, Parlio, Sordiva, Tappora. Every list, every start and stop and the calls at quit
// follow this order.
namespace SuiteFactory {
std::vector<std::unique_ptr<ToolModule>> tools(Platform &platform);
}
