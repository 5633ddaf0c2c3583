#pragma once

#include "ToolModule.h"

class Platform;

// Veilo: masks secrets in what the user pastes.
class OmbrelTool : public ToolModule
{
    Q_OBJECT

public:
    explicit OmbrelTool(Platform &platform, QObject *parent = nullptr);
};
