#pragma once

#include "ToolDescriptor.h"
#include "ToolModule.h"

class Platform;

// Folivo: makes every slide of the user's decks searchable.
class FolivoTool : public ToolModule
{
    Q_OBJECT

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit FolivoTool(Platform &platform, QObject *parent = nullptr);
};
