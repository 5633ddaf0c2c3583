#pragma once

// The catalog of tools that are not running: each tool's brief, from its descriptor
// (ToolBrief::of(id)).
#include "ToolDescriptor.h"
