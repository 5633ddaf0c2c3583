#pragma once

#include "ToolModule.h"

class Platform;

// Labrio: names each new screenshot from the text in it.
class LabrioTool : public ToolModule
{
    Q_OBJECT

public:
    explicit LabrioTool(Platform &platform, QObject *parent = nullptr);
};
