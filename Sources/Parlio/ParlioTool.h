#pragma once

#include "ToolModule.h"

class Platform;

// Parlio: measures the user's share of the talking on calls.
class ParlioTool : public ToolModule
{
    Q_OBJECT

public:
    explicit ParlioTool(Platform &platform, QObject *parent = nullptr);
};
