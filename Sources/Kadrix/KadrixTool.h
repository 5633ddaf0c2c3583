#pragma once

#include "ToolModule.h"

class Platform;

// Kadrix: pastes a recent screenshot into the front app by shortcut.
class KadrixTool : public ToolModule
{
    Q_OBJECT

public:
    explicit KadrixTool(Platform &platform, QObject *parent = nullptr);
};
