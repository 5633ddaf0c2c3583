#pragma once

#include "FolivoPanelModel.h"
#include "FolivoTool.h"

#include <QtQml/qqml.h>

// The tool and the panel's view model as the panel knows them; made in C++ only.
struct FolivoToolForeign
{
    Q_GADGET
    QML_FOREIGN(FolivoTool)
    QML_NAMED_ELEMENT(FolivoTool)
    QML_UNCREATABLE("Made by the suite's factory")
};

struct FolivoPanelModelForeign
{
    Q_GADGET
    QML_FOREIGN(FolivoPanelModel)
    QML_NAMED_ELEMENT(FolivoPanelModel)
    QML_UNCREATABLE("Made by the tool")
};
