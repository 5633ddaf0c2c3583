#pragma once

#include "ToolDescriptor.h"
#include "ToolModule.h"

class Platform;

// Parlio: measures the user's share of the talking on calls.
class ParlioTool : public ToolModule
{
    Q_OBJECT

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit ParlioTool(Platform &platform, QObject *parent = nullptr);
};
