#pragma once

#include "ToolModule.h"

class Platform;

// Pristo: cleans freshly copied text.
class PristoTool : public ToolModule
{
    Q_OBJECT

public:
    explicit PristoTool(Platform &platform, QObject *parent = nullptr);
};
