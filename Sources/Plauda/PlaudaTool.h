#pragma once

#include "ToolDescriptor.h"
#include "ToolModule.h"

class Platform;

// Tappora: runs an action on two or three claps or snaps.
class PlaudaTool : public ToolModule
{
    Q_OBJECT

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit PlaudaTool(Platform &platform, QObject *parent = nullptr);
};
