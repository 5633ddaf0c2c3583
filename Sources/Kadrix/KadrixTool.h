#pragma once

#include "ToolDescriptor.h"
#include "ToolModule.h"

class Platform;

// Kadrix: pastes a recent screenshot into the front app by shortcut.
class KadrixTool : public ToolModule
{
    Q_OBJECT

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit KadrixTool(Platform &platform, QObject *parent = nullptr);
};
