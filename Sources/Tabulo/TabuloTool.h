#pragma once

#include "ToolModule.h"

class Platform;

// Tabulo: sorts a chosen folder into folders by rules.
class TabuloTool : public ToolModule
{
    Q_OBJECT

public:
    explicit TabuloTool(Platform &platform, QObject *parent = nullptr);
};
