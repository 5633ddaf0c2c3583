#pragma once

#include "FolivoPanelModel.h"

#include <QtQml/qqml.h>

// The panel's view model as its views know it; made by the tool and the app.
struct FolivoPanelModelForeign
{
    Q_GADGET
    QML_FOREIGN(FolivoPanelModel)
    QML_NAMED_ELEMENT(FolivoPanelModel)
    QML_UNCREATABLE("Made by the tool")
};
