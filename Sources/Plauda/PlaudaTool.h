#pragma once

#include "ToolModule.h"

class Platform;

// Tappora: runs an action on two or three claps or snaps.
class PlaudaTool : public ToolModule
{
    Q_OBJECT

public:
    explicit PlaudaTool(Platform &platform, QObject *parent = nullptr);
};
