#pragma once

#include "ToolModule.h"

class Platform;

// Folivo: makes every slide of the user's decks searchable.
class FolivoTool : public ToolModule
{
    Q_OBJECT

public:
    explicit FolivoTool(Platform &platform, QObject *parent = nullptr);
};
